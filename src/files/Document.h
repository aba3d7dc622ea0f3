#pragma once

#include "files/DocumentFormat.h"
#include "files/DocumentResults.h"
#include "files/FileSystem.h"

#include <QString>

#include <functional>
#include <optional>

class DocumentContent;
class TextBuffer;

// The one document of the editor, without any window: its text (through DocumentContent), the
// file it is bound to, the format it has on disk and whether it changed. Loads and saves go
// through the FileSystem; neither content nor files is owned, and both must outlive it.
class Document {
public:
    Document(DocumentContent& content, FileSystem& files);

    // Full path of the bound file; empty while untitled.
    const QString& FullPathToFile() const { return fullPath; }
    // The bound file's name without its folder, as the caption shows it.
    const QString& Title() const { return title; }
    bool HasFileName() const { return hasFileName; }
    bool IsModified() const { return modified; }
    void SetModified(bool isModified) { modified = isModified; }
    // The format Save writes, and the file as last loaded or saved (none for a new document).
    const DocumentFormat& Format() const { return format; }
    const std::optional<FileIdentity>& Identity() const { return identity; }

    bool IsEmpty() const;
    // Whether a file exists at path with its read-only attribute set.
    bool IsReadOnly(const QString& path) const;

    // An empty, untitled, unmodified document in the default format.
    void Clear();
    // Names the file that Save writes to, before anything is written.
    void Bind(const QString& path, const QString& fileTitle);
    // A document rebuilt after a crash, whose text the content already holds: bound to its file
    // where it had one, with the identity Save checks against and its format, and modified.
    void Recovered(const QString& path, const QString& fileTitle, bool bound,
                   const DocumentFormat& fileFormat, std::optional<FileIdentity> fileIdentity);

    // Reads path whole and takes its text, format and identity, bound to it and unmodified.
    // goOn is asked with the file's length before the read; false declines. A text that would
    // not fit in the memory left (files/LoadCost.h) fails with 7 before it is decoded. On
    // failure the document is as it was. progress hears the bytes read; a load it stops is
    // Cancelled and leaves the document as it was too.
    LoadResult Load(const QString& path, const QString& fileTitle,
                    const std::function<bool(qint64 length)>& goOn,
                    const ProgressReport& progress = {});
    // Reads the bound file again as Load does, but hands its text to take, which puts it in
    // the content (as one step Undo reverts, say); then takes the file's format and identity,
    // unmodified. On failure, take's included, the document keeps its format and identity; a
    // reload progress stops is Cancelled before take is called.
    LoadResult Reload(const std::function<void(TextBuffer text)>& take,
                      const ProgressReport& progress = {});

    // How the file at path differs from the one last loaded or saved: another program changed
    // or replaced it, or removed it. None for a new document, which remembers no file.
    enum class DiskChange { None, Changed, Gone };
    DiskChange ChangeOnDisk(const QString& path) const;

    // Writes the text to path in the document's format, which becomes the format written (UTF-8
    // once the encoding cannot hold the text), and binds the document to the file written,
    // unmodified. On failure the document is as it was. progress hears the characters written.
    SaveResult Write(const QString& path, const QString& fileTitle,
                     const ProgressReport& progress = {});

private:
    LoadResult LoadInto(const QString& path, const QString& fileTitle,
                        const std::function<bool(qint64 length)>& goOn,
                        const std::function<void(TextBuffer text)>& take,
                        const ProgressReport& progress = {});
    // Bound to the file just read or written, which the text now matches.
    void TakeFile(const QString& path, const QString& fileTitle, const DocumentFormat& fileFormat,
                  const FileIdentity& fileIdentity);

    DocumentContent& content;
    FileSystem& files;
    QString fullPath;
    QString title;
    bool hasFileName = false;
    bool modified = false;
    // That of the file it was loaded from, or the default (UTF-8, CR LF) for a new one.
    DocumentFormat format;
    // The file as it was when last loaded or saved; none for a new document.
    std::optional<FileIdentity> identity;
};

/*
 * Moves text between files and the content, and keeps the binding, format, identity and modified
 * flag in step with it. Load and Reload share LoadInto, which decodes the file, hands the text
 * over and only then records the file through TakeFile; Write ends in TakeFile too. Both paths run
 * inside Attempted, which turns a Failure or exhausted memory into a result.
 */
#include "files/Document.h"

#include "files/DocumentContent.h"
#include "files/DocumentStorage.h"
#include "text/TextBuffer.h"

#include <new>
#include <utility>

namespace {

// What work came to: its own result, or the failure it met. A programming error goes on.
template <typename Result, typename Work> Result Attempted(Work work) {
    try {
        return work();
    } catch (const Failure& failure) {
        return {Result::Failed, failure};
    } catch (const std::bad_alloc&) {
        return {Result::Failed, MakeFailure(ErrorNumber::OutOfMemory)};
    }
}

} // namespace

Document::Document(DocumentContent& content, FileSystem& files) : content(content), files(files) {}

bool Document::IsEmpty() const {
    return content.IsEmpty();
}

bool Document::IsReadOnly(const QString& path) const {
    // An untitled document's empty path is answered here, without asking the file system.
    return !path.isEmpty() && files.IsReadOnly(path);
}

void Document::Clear() {
    content.SetText(QString());
    hasFileName = false;
    title.clear();
    // Cleared after the text is replaced, so a holder that reports the replacement as an edit
    // cannot leave the mark set.
    modified = false;
    fullPath.clear();
    format = DocumentFormat();
    identity.reset();
}

void Document::Bind(const QString& path, const QString& fileTitle) {
    // Format and identity stay as they were: until a load or save succeeds, ChangeOnDisk still
    // measures against the earlier file.
    hasFileName = true;
    fullPath = path;
    title = fileTitle;
}

void Document::Recovered(const QString& path, const QString& fileTitle, bool bound,
                         const DocumentFormat& fileFormat,
                         std::optional<FileIdentity> fileIdentity) {
    hasFileName = bound;
    fullPath = bound ? path : QString();
    title = bound ? fileTitle : QString();
    format = fileFormat;
    // Without a bound file there is nothing to compare with, and ChangeOnDisk then answers None.
    identity = bound ? std::move(fileIdentity) : std::nullopt;
    modified = true;
}

LoadResult Document::Load(const QString& path, const QString& fileTitle,
                          const std::function<bool(qint64 length)>& goOn,
                          const ProgressReport& progress) {
    return LoadInto(
        path, fileTitle, goOn, [this](TextBuffer text) { content.SetBuffer(std::move(text)); },
        progress);
}

LoadResult Document::Reload(const std::function<void(TextBuffer text)>& take,
                            const ProgressReport& progress) {
    // Asked to reload, the user has already chosen to read the file, whatever its length.
    const auto anyLength = [](qint64) { return true; };
    // Both members go in by reference, so Bind ends up assigning each to itself, which QString
    // allows.
    return LoadInto(fullPath, title, anyLength, take, progress);
}

LoadResult Document::LoadInto(const QString& path, const QString& fileTitle,
                              const std::function<bool(qint64 length)>& goOn,
                              const std::function<void(TextBuffer text)>& take,
                              const ProgressReport& progress) {
    return Attempted<LoadResult>([&]() -> LoadResult {
        // A missing file already fails here, before goOn is asked.
        if (!goOn(files.FileLength(path)))
            return {LoadResult::Declined, std::nullopt};
        // The file's bytes are never held whole, and the buffer decoded is handed over, so the
        // peak stays that of the text in its pieces; its room was judged before decoding.
        LoadedDocument loaded;
        // Caught ahead of Attempted's handlers, so that a load the user stops is told as Cancelled
        // and not as a failure.
        try {
            loaded = LoadDocumentFile(files, path, progress);
        } catch (const WorkCancelled&) {
            return {LoadResult::Cancelled, std::nullopt};
        }
        // Must come before TakeFile: if take throws, format, identity and binding still describe
        // the old file. It also lets TakeFile clear a modified mark set while the text was
        // replaced.
        take(std::move(loaded.Text));
        TakeFile(path, fileTitle, loaded.Format, loaded.Identity);
        return {};
    });
}

Document::DiskChange Document::ChangeOnDisk(const QString& path) const {
    if (!identity)
        return DiskChange::None;
    const PathState now = files.StateOf(path);
    if (!ChangedSince(*identity, now))
        return DiskChange::None;
    // Only a path plainly without a file is Gone; a folder now standing there, once ChangedSince
    // reports it, is Changed.
    return now.What == PathState::NoFile ? DiskChange::Gone : DiskChange::Changed;
}

SaveResult Document::Write(const QString& path, const QString& fileTitle,
                           const ProgressReport& progress) {
    return Attempted<SaveResult>([&]() -> SaveResult {
        // The remembered identity is not passed on, so a caller that must not overwrite another
        // program's change has to ask ChangeOnDisk first.
        const SavedDocument saved =
            SaveDocumentFile(files, path, content.TextToSave(), format, progress);
        // Takes the format actually written, not the one asked for: after a fallback to UTF-8, the
        // next save starts from UTF-8.
        TakeFile(path, fileTitle, saved.Format, saved.Identity);
        return {};
    });
}

void Document::TakeFile(const QString& path, const QString& fileTitle,
                        const DocumentFormat& fileFormat, const FileIdentity& fileIdentity) {
    format = fileFormat;
    identity = fileIdentity;
    Bind(path, fileTitle);
    modified = false;
}

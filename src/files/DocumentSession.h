#pragma once

#include "files/DocumentResults.h"
#include "platform/Progress.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CommonDialog;
class Document;
class FileWatch;
class LastFolder;
class Platform;
class RecentFiles;

// The file commands over the one document, without any window: New, Open, a load, Save and
// Save As, the save-changes question that comes before a document is replaced, and their
// questions and messages. A file loaded or saved joins the recent files; the folder of a file
// chosen becomes the one the dialogs start in. The window shows what the session reports: the
// document's new title, the changed recent files, long work beginning.
class DocumentSession : public QObject {
    Q_OBJECT
public:
    // dialog is the open and save dialog. Nothing is owned; everything outlives the session.
    DocumentSession(Document& document, Platform& platform, CommonDialog& dialog,
                    RecentFiles& recentFiles, LastFolder& lastFolder, QObject* parent = nullptr);

    // Offers to save unsaved changes. False when the user chose to save and the save did not
    // happen: the command that asked then stops.
    bool PromptSaveChanges();

    // An empty, untitled document after the question; false when the question stopped it.
    bool New();
    // The question, the open dialog and the load of the file chosen. Open fails silently.
    // Nothing when no file was loaded or refused: the question stopped it or none was chosen.
    std::optional<LoadResult> Open();
    // A file dropped from a file manager, opened as Open opens the file chosen in its dialog.
    std::optional<LoadResult> OpenDropped(const QString& path);
    // The file of a recent-files slot (0 to 3).
    std::optional<LoadResult> OpenRecent(qint16 slot);
    // Loads the file after the question, asking before a file longer than 150000 bytes, and
    // says why a load failed. historyIndex: the recent-files slot whose file this is, which
    // leaves the list when the file is not found. Nothing when the question stopped it.
    std::optional<LoadResult> LoadDocument(const QString& path, const QString& title,
                                           std::optional<qint16> historyIndex = std::nullopt);

    // To the bound file, or when untitled to the file chosen in the save dialog, which the
    // document is then bound to. Refuses a read-only file, asks before replacing another
    // program's change, and tells every failure.
    SaveResult Save();
    // To the file chosen in the save dialog, titled "Save As" for the while.
    SaveResult SaveAs();

    // Loads and New start and stop the watch of the bound file; a save is not heard as
    // another program's change. Not owned.
    void WatchWith(FileWatch& fileWatch) { watch = &fileWatch; }
    // Tells another program's change to the bound file, when one waits and the window may
    // tell it: asks whether to reload, and reloads through `reload` on Yes, which reports to
    // the progress shown and may be cancelled there. A file deleted or moved leaves the text
    // modified, so that closing offers to save it again.
    void TellFileChange(bool windowActive, bool modalOpen,
                        const std::function<LoadResult(const ProgressReport&)>& reload);

    // The dialogs start in folder from now on, and in the next run too.
    void RememberFolder(const QString& folder);
    // The dialogs start in the last folder, or in the program's folder when none is kept.
    void SetInitialFolder();

    // A path already listed is neither written again nor moved.
    void AddToFileHistory(const QString& path);
    void RemoveFromFileHistory(qint16 index);

    // A load or a save of more than this many bytes or characters shows its progress, told
    // after each such step; a load's can be cancelled.
    qint64 ProgressStep = ProgressMeter::DefaultStep;

Q_SIGNALS:
    // The document is now bound to a file of this title, just loaded or saved.
    void Titled(const QString& title);
    void FileHistoryChanged();
    // The document has no unsaved changes left: it was saved, loaded, reloaded, or made new.
    // fromFile: the text is its file's as a load reads it, which after a save it need not be
    // (the final line break a save adds, say).
    void Settled(bool fromFile);
    // A file is about to be loaded, after the save-changes question.
    void AboutToLoad(const QString& path);
    // A read or a write begins under the busy cursor; what waits to be drawn should be drawn
    // now, as the window cannot draw until it ends.
    void WorkBegins();

private:
    // Open's steps once a file is chosen.
    std::optional<LoadResult> OpenChosenFile(const QString& path, const QString& title);
    bool MayLoadLargeFile();
    // The ending Save and Save As share: the write, then the recent files and the title.
    SaveResult WriteChosenFile(const QString& path, const QString& title);
    // Runs a save, telling a failure thrown as one that was returned.
    SaveResult TellingFailures(const std::function<SaveResult()>& save);
    void ShowSavingFailure(const Failure& failure);

    Document& document;
    Platform& platform;
    CommonDialog& dialog;
    RecentFiles& recentFiles;
    LastFolder& lastFolder;
    FileWatch* watch = nullptr;
};

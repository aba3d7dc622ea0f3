/*
 * Carries a file command from the save-changes question through dialog, disk access and messages,
 * and reports the outcome by signals. Open and OpenDropped meet in LoadDocument, which OpenRecent
 * enters directly; Save and SaveAs meet in WriteChosenFile and both run inside TellingFailures.
 * The commands share one document, dialog, recent list and last folder. The watch is optional, so
 * its uses test for null: a load or save that succeeds starts it, New stops it, and a write holds
 * it back. Busy cursors are scoped to end before a failure is shown.
 */
#include "files/DocumentSession.h"

#include "files/ChangeNotice.h"
#include "files/Document.h"
#include "files/DocumentPaths.h"
#include "files/FileWatch.h"
#include "files/LastFolder.h"
#include "files/RecentFiles.h"
#include "platform/BusyCursor.h"
#include "platform/CommonDialog.h"
#include "platform/Failure.h"
#include "platform/MessageStyle.h"
#include "platform/NativePath.h"
#include "platform/Platform.h"

#include <new>

namespace {

// Files longer than this ask before they load.
constexpr qint64 LargeFileBytes = 150000;

const QString SavingTitle = QStringLiteral("Error Saving File");

// The editor's own write is not another program's change, also when it fails or throws.
class WatchHeldBack {
public:
    // A null watch is allowed: construction and destruction then do nothing.
    explicit WatchHeldBack(FileWatch* watch) : watch(watch) {
        if (watch)
            watch->Suspend();
    }
    ~WatchHeldBack() {
        if (watch)
            watch->Resume();
    }
    // Not copyable, as a copy would call Resume a second time for one Suspend.
    WatchHeldBack(const WatchHeldBack&) = delete;
    WatchHeldBack& operator=(const WatchHeldBack&) = delete;

private:
    FileWatch* watch;
};

void ShowTooLargeToOpen(Platform& platform) {
    platform.ShowMessage(
        QStringLiteral("Not enough memory available to open this file. ") +
            QStringLiteral("Quit one or more applications to increase available memory, ") +
            QStringLiteral("or open a smaller file."),
        QStringLiteral("Out Of Memory"), MessageStyle::OkOnly | MessageStyle::Exclamation);
}

// Whether Save may replace a file another program changed or removed since it was loaded or
// saved. No keeps the other program's file, so it is the default.
bool MayOverwrite(Platform& platform, Document::DiskChange change, const QString& fileTitle) {
    const QString title = DisplayablePath(fileTitle);
    const QString text =
        change == Document::DiskChange::Gone
            ? title + QStringLiteral(" has been deleted or moved by another program since it "
                                     "was opened. Do you want to save it again?")
            : title + QStringLiteral(" has been changed by another program since it was "
                                     "opened. Do you want to overwrite it?");
    // Only Yes lets the save replace the file; any other answer makes Save return Cancelled.
    return platform.ShowMessage(text, QStringLiteral("File Changed"),
                                MessageStyle::YesNo | MessageStyle::Exclamation |
                                    MessageStyle::DefaultButton2) == Answer::Yes;
}

} // namespace

DocumentSession::DocumentSession(Document& shown, Platform& services, CommonDialog& fileDialog,
                                 RecentFiles& recent, LastFolder& folder, QObject* parent)
    : QObject(parent), document(shown), platform(services), dialog(fileDialog), recentFiles(recent),
      lastFolder(folder) {}

bool DocumentSession::PromptSaveChanges() {
    // An empty document is let go without the question, even when it counts as modified.
    if (document.IsEmpty() || !document.IsModified())
        return true;
    const int answer = platform.ShowMessage(
        QStringLiteral("The opened file has not been saved yet. Would you like to save it "
                       "before opening new file?"),
        QStringLiteral("Save File"), MessageStyle::YesNo | MessageStyle::Question);
    // Any answer but Yes lets the command go on without saving.
    if (answer != Answer::Yes)
        return true;
    // Yes means the text must not be lost: when the save did not happen, nothing goes on.
    return Save().What == SaveResult::Saved;
}

bool DocumentSession::New() {
    // A save refused or failed in its question stops only this New.
    if (!PromptSaveChanges())
        return false;
    document.Clear();
    if (watch)
        watch->Stop();
    // Sent only once the document is empty and the watch stopped; false, because the new text
    // comes from no file.
    Q_EMIT Settled(false);
    return true;
}

std::optional<LoadResult> DocumentSession::Open() {
    if (!PromptSaveChanges())
        return std::nullopt;
    try {
        dialog.ShowOpen();
        if (dialog.FileName.isEmpty())
            return std::nullopt;
        return OpenChosenFile(dialog.FileName, dialog.FileTitle);
    } catch (const Failure&) {
    } catch (const std::bad_alloc&) {
    }
    // Reached only when the dialog or the load threw. A load that returns a failure hands back its
    // LoadResult above instead, so the caller can tell the two apart: a result holding Failed
    // against no result at all.
    return std::nullopt;
}

std::optional<LoadResult> DocumentSession::OpenDropped(const QString& path) {
    if (!PromptSaveChanges())
        return std::nullopt;
    try {
        return OpenChosenFile(path, FileTitleOf(path));
    } catch (const Failure&) {
        // As Open, silently.
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
}

std::optional<LoadResult> DocumentSession::OpenChosenFile(const QString& path,
                                                          const QString& title) {
    // Remembered before the load, so the dialogs start in this folder next time even if the file
    // then fails to load or is declined.
    RememberFolder(FolderOf(path));
    return LoadDocument(path, title);
}

std::optional<LoadResult> DocumentSession::OpenRecent(qint16 slot) {
    const QString path = recentFiles.Path(slot);
    // The slot goes along so that a file no longer found can be taken off the list. The dialogs'
    // starting folder stays as it is, as this path does not go through OpenChosenFile.
    return LoadDocument(path, FileTitleOf(path), slot);
}

bool DocumentSession::MayLoadLargeFile() {
    // Every answer other than No goes on with the load.
    return platform.ShowMessage(
               QStringLiteral("The file you are trying to open is large enough. It may or ") +
                   QStringLiteral("not open correctly. The machine might seem to be "
                                  "not-responding during ") +
                   QStringLiteral("operation. Do you want to continue?"),
               QStringLiteral("Continue Opening"),
               MessageStyle::YesNo | MessageStyle::Exclamation) != Answer::No;
}

std::optional<LoadResult> DocumentSession::LoadDocument(const QString& path, const QString& title,
                                                        std::optional<qint16> historyIndex) {
    if (!PromptSaveChanges())
        return std::nullopt;
    // Busy from the read on; the question, and a message after, need the normal pointer.
    std::optional<BusyCursor> busy;
    // Handed to Document::Load, which calls it with the file's length; false gives up the load. A
    // file of 150000 bytes loads unasked, one of 150001 asks first. The cursor turns busy only
    // after the question, and it lives in the enclosing function so that it lasts until the load's
    // signals have been sent.
    const auto goOn = [this, &busy](qint64 length) {
        if (length > LargeFileBytes && !MayLoadLargeFile())
            return false;
        busy.emplace();
        Q_EMIT WorkBegins();
        return true;
    };
    Q_EMIT AboutToLoad(path);
    LoadResult result;
    {
        // The inner block takes the progress display down before any signal or failure message
        // follows. The user may cancel this one, unlike the one for a save.
        ProgressMeter progress(platform, QStringLiteral("Opening"),
                               QStringLiteral("Opening %1...").arg(DisplayablePath(title)), true,
                               ProgressStep);
        result = document.Load(path, title, goOn, progress.Report());
    }
    if (result.What == LoadResult::Loaded) {
        // Only a completed load gets here, so a declined, cancelled or failed one leaves the
        // title, the recent files and the watch untouched.
        Q_EMIT Settled(true);
        AddToFileHistory(path);
        Q_EMIT Titled(title);
        if (watch)
            watch->Start();
    }
    busy.reset();
    // Declined and Cancelled return without a message, since the user made that choice.
    if (result.What != LoadResult::Failed)
        return result;
    if (result.Problem->Number == ErrorNumber::OutOfMemory)
        ShowTooLargeToOpen(platform);
    // Two failures have a message of their own here. Out of memory, just told, leaves at this
    // point; so does any other number, which goes back to the caller in the result with no message
    // shown.
    if (result.Problem->Number != ErrorNumber::FileNotFound)
        return result;
    platform.ShowMessage(
        QStringLiteral("File not found. Probably it has been moved from its original location"),
        QStringLiteral("File Open Error"), MessageStyle::OkOnly | MessageStyle::Exclamation);
    // Only a load started from a recent-files slot has an index; a missing file named in any other
    // way leaves the list alone.
    if (historyIndex)
        RemoveFromFileHistory(*historyIndex);
    return result;
}

void DocumentSession::ShowSavingFailure(const Failure& failure) {
    platform.ShowMessage(QStringLiteral("An error occured. Number: ") +
                             QString::number(failure.Number) + QStringLiteral(", Description: ") +
                             failure.Description + QStringLiteral("."),
                         SavingTitle, MessageStyle::OkOnly | MessageStyle::Exclamation);
}

// Writes, then announces the new state on success. The outer block ends before a failure is told,
// so the message appears with the normal pointer and the watch resumed; when the write throws,
// unwinding does the same before TellingFailures shows its message.
SaveResult DocumentSession::WriteChosenFile(const QString& path, const QString& title) {
    SaveResult result;
    {
        BusyCursor busy;
        Q_EMIT WorkBegins();
        // Must be in place before the write begins. It is released at the end of the block, after
        // Start below, so the watch is started on the written file while still held back.
        const WatchHeldBack heldBack(watch);
        {
            ProgressMeter progress(platform, QStringLiteral("Saving"),
                                   QStringLiteral("Saving %1...").arg(DisplayablePath(title)),
                                   false, ProgressStep);
            result = document.Write(path, title, progress.Report());
        }
        if (result.What == SaveResult::Saved) {
            // False even though the file was just written, because the bytes on disk may differ
            // from the text shown, as with an added final line break.
            Q_EMIT Settled(false);
            AddToFileHistory(path);
            Q_EMIT Titled(title);
            if (watch)
                watch->Start();
        }
    }
    // Every failure is told, the path/file access error too: a save that did not happen must
    // not look like one that did.
    if (result.What == SaveResult::Failed)
        ShowSavingFailure(*result.Problem);
    return result;
}

// Turns a thrown failure into a message and a Failed result, so callers such as PromptSaveChanges
// need only look at the result. A failure that save returns is passed on without a message, since
// WriteChosenFile has told it already; telling it here too would show it twice.
SaveResult DocumentSession::TellingFailures(const std::function<SaveResult()>& save) {
    try {
        return save();
    } catch (const Failure& failure) {
        ShowSavingFailure(failure);
        return {SaveResult::Failed, failure};
    } catch (const std::bad_alloc&) {
        // Memory running out arrives as another exception type, so it is given a Failure of its
        // own to be told and returned like the rest.
        const Failure failure = MakeFailure(ErrorNumber::OutOfMemory);
        ShowSavingFailure(failure);
        return {SaveResult::Failed, failure};
    }
}

// Takes its steps in a fixed order: a name, the read-only check, the check for another program's
// change, then the write. Each step before the write can end the save with the file untouched.
SaveResult DocumentSession::Save() {
    return TellingFailures([this]() -> SaveResult {
        if (!document.HasFileName()) {
            dialog.ShowSave();
            if (dialog.FileName.isEmpty())
                return {SaveResult::Cancelled, std::nullopt};
            // Bound before the checks, because path and title are read back from the document
            // below, whether they were just chosen or known before.
            document.Bind(dialog.FileName, dialog.FileTitle);
            RememberFolder(FolderOf(dialog.FileName));
        }
        const QString path = document.FullPathToFile();
        const QString title = document.Title();
        // Comes before the question about changes, so the user is not asked to overwrite a file
        // that would then be refused.
        if (document.IsReadOnly(path)) {
            platform.ShowMessage(QStringLiteral("The currently opened file is read-only. "
                                                "Couldn't save. You may use Save As instead."),
                                 SavingTitle, MessageStyle::OkOnly | MessageStyle::Exclamation);
            return {SaveResult::Refused, std::nullopt};
        }
        const Document::DiskChange change = document.ChangeOnDisk(path);
        if (change != Document::DiskChange::None) {
            const bool overwrite = MayOverwrite(platform, change, title);
            // Asked once: the watch does not ask about the same change again.
            if (watch)
                watch->Told();
            // Cancelled is not Saved, so a New or Open that began this save through
            // PromptSaveChanges stops as well and the text stays.
            if (!overwrite)
                return {SaveResult::Cancelled, std::nullopt};
        }
        return WriteChosenFile(path, title);
    });
}

SaveResult DocumentSession::SaveAs() {
    return TellingFailures([this]() -> SaveResult {
        const QString keptTitle = dialog.DialogTitle;
        dialog.DialogTitle = QStringLiteral("Save As");
        dialog.ShowSave();
        // The dialog is shared with Open and Save, so its title is put back before the result is
        // looked at, on a cancelled choice too.
        dialog.DialogTitle = keptTitle;
        if (dialog.FileName.isEmpty())
            return {SaveResult::Cancelled, std::nullopt};
        const QString path = dialog.FileName;
        const QString title = dialog.FileTitle;
        RememberFolder(FolderOf(path));
        // Unlike Save, this binds nothing beforehand: a cancelled dialog leaves the document with
        // the file it had, and the new path and title go straight to the write.
        return WriteChosenFile(path, title);
    });
}

void DocumentSession::RememberFolder(const QString& folder) {
    // The dialog takes what Remember returns, which need not be the folder passed in.
    dialog.InitDir = lastFolder.Remember(folder);
}

void DocumentSession::SetInitialFolder() {
    const QString folder = lastFolder.Kept();
    dialog.InitDir = folder.isEmpty() ? platform.ProgramFolder() : folder;
}

void DocumentSession::AddToFileHistory(const QString& path) {
    // Signals only when Add reports a change, so saving the same file repeatedly does not make the
    // window rebuild its list.
    if (recentFiles.Add(path))
        Q_EMIT FileHistoryChanged();
}

void DocumentSession::RemoveFromFileHistory(qint16 index) {
    recentFiles.Remove(index);
    Q_EMIT FileHistoryChanged();
}

void DocumentSession::TellFileChange(
    bool windowActive, bool modalOpen,
    const std::function<LoadResult(const ProgressReport&)>& reload) {
    if (!watch)
        return;
    // With no notice to give, nothing is asked and Answered is not called.
    const std::optional<ChangeNotice> notice = watch->TakeNotice(windowActive, modalOpen);
    if (!notice)
        return;
    const NoticeMessage message =
        MessageForNotice(notice->Kind, document.IsModified(), document.Title());
    const int answer = platform.ShowMessage(message.Text, message.Title, message.Style);
    // Yes counts only for a kind of change that offers a reload; for the others the message merely
    // informs.
    if (OffersReload(notice->Kind) && answer == Answer::Yes) {
        LoadResult result;
        {
            BusyCursor busy;
            Q_EMIT WorkBegins();
            ProgressMeter progress(
                platform, QStringLiteral("Reloading"),
                QStringLiteral("Reloading %1...").arg(DisplayablePath(document.Title())), true,
                ProgressStep);
            // The block ends the progress and the busy cursor before a failure is shown. A
            // cancelled reload falls through both branches below without a message.
            result = reload(progress.Report());
        }
        if (result.What == LoadResult::Loaded)
            Q_EMIT Settled(true);
        else if (result.What == LoadResult::Failed && result.Problem) {
            if (result.Problem->Number == ErrorNumber::OutOfMemory)
                ShowTooLargeToOpen(platform);
            else
                platform.ShowMessage(result.Problem->Description, QStringLiteral("File Open Error"),
                                     MessageStyle::OkOnly | MessageStyle::Exclamation);
        }
    } else if (notice->Kind == FileChangeKind::Gone) {
        // Reached when no reload was carried out; the text now has no file behind it, so
        // PromptSaveChanges will ask about it unless it is empty.
        document.SetModified(true);
    }
    // Comes after the message and any reload, and is called for each answer, so the watch learns
    // that the notice taken above has been dealt with.
    watch->Answered();
}

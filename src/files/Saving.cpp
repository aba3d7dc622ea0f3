/*
 * Carries out the Save and Save As commands and the question asked before an unsaved text is given
 * up. Save finds a name if the document has none, refuses a read-only file, asks before
 * overwriting one that changed on disk, and then hands over to WriteChosenFile, which Save As
 * reaches straight from its dialog. The SaveResult travels back up, so that PromptSaveChanges can
 * tell a finished save from one that was cancelled, refused or failed.
 */
#include "app/Caption.h"
#include "app/frmMainForm.h"
#include "files/Document.h"
#include "files/DocumentPaths.h"
#include "platform/BusyCursor.h"
#include "platform/Failure.h"
#include "platform/MessageStyle.h"
#include "platform/NativePath.h"
#include "platform/Platform.h"

#include <new>

namespace {

const QString SavingTitle = QStringLiteral("Error Saving File");

// Failures come here by two ways, as a Failed result in WriteChosenFile or as an exception caught
// by its callers, and read the same to the user.
void ShowSavingFailure(Platform& platform, const Failure& failure) {
    platform.ShowMessage(QStringLiteral("An error occured. Number: ") +
                             QString::number(failure.Number) + QStringLiteral(", Description: ") +
                             failure.Description + QStringLiteral("."),
                         SavingTitle, MessageStyle::OkOnly | MessageStyle::Exclamation);
}

// Whether Save may replace a file another program changed or removed since it was loaded or
// saved. No keeps the other program's file, so it is the default.
bool MayOverwrite(Platform& platform, Document::DiskChange change, const QString& fileTitle) {
    // None would get the "changed" wording, so the caller must rule it out first.
    const QString title = DisplayablePath(fileTitle);
    const QString text =
        change == Document::DiskChange::Gone
            ? title + QStringLiteral(" has been deleted or moved by another program since it "
                                     "was opened. Do you want to save it again?")
            : title + QStringLiteral(" has been changed by another program since it was "
                                     "opened. Do you want to overwrite it?");
    // Anything but a Yes counts as No, and Save then returns Cancelled without writing.
    return platform.ShowMessage(text, QStringLiteral("File Changed"),
                                MessageStyle::YesNo | MessageStyle::Exclamation |
                                    MessageStyle::DefaultButton2) == Answer::Yes;
}

} // namespace

SaveResult frmMainForm::WriteChosenFile(const QString& path, const QString& title) {
    SaveResult result;
    {
        // The block ends the life of busy before a failure message can open below.
        BusyCursor busy;
        BusyCursor::DrawPendingPaints(*this);
        result = document().Write(path, title);
        // History and caption change only after a real save, so a failed one leaves both as they
        // were.
        if (result.What == SaveResult::Saved) {
            AddToFileHistory(path);
            SetCaption(DocumentCaption(title, Caption()));
        }
    }
    // Every failure is told, the path/file access error too: a save that did not happen must
    // not look like one that did.
    if (result.What == SaveResult::Failed)
        ShowSavingFailure(platform(), *result.Problem);
    return result;
}

void frmMainForm::mnuSave_Click() {
    Save();
}

SaveResult frmMainForm::Save() {
    try {
        if (!document().HasFileName()) {
            cdlMain.ShowSave();
            if (cdlMain.FileName.isEmpty())
                return {SaveResult::Cancelled, std::nullopt};
            // Bound before the write because the path and title used below are read back from the
            // document; a later refusal or failure does not undo it here.
            document().Bind(cdlMain.FileName, cdlMain.FileTitle);
            RememberFolder(FolderOf(cdlMain.FileName));
        }
        const QString path = document().FullPathToFile();
        const QString title = document().Title();
        // Comes before the look at the disk, so that nobody is asked about overwriting a file that
        // would be refused anyway.
        if (document().IsReadOnly(path)) {
            platform().ShowMessage(QStringLiteral("The currently opened file is read-only. "
                                                  "Couldn't save. You may use Save As instead."),
                                   SavingTitle, MessageStyle::OkOnly | MessageStyle::Exclamation);
            return {SaveResult::Refused, std::nullopt};
        }
        const Document::DiskChange change = document().ChangeOnDisk(path);
        if (change != Document::DiskChange::None && !MayOverwrite(platform(), change, title))
            return {SaveResult::Cancelled, std::nullopt};
        return WriteChosenFile(path, title);
    } catch (const Failure& failure) {
        // Catches what is thrown by the dialog, the checks or the write. A failure that came back
        // as a result was already shown by WriteChosenFile and does not pass here.
        ShowSavingFailure(platform(), failure);
        return {SaveResult::Failed, failure};
    } catch (const std::bad_alloc&) {
        const Failure failure = MakeFailure(ErrorNumber::OutOfMemory);
        ShowSavingFailure(platform(), failure);
        return {SaveResult::Failed, failure};
    }
}

void frmMainForm::mnuSaveAs_Click() {
    try {
        // Save uses the same dialog object and sets no title of its own, so the old title is put
        // back before the test for an empty name, which may return.
        const QString keptTitle = cdlMain.DialogTitle;
        cdlMain.DialogTitle = QStringLiteral("Save As");
        cdlMain.ShowSave();
        cdlMain.DialogTitle = keptTitle;
        if (cdlMain.FileName.isEmpty())
            return;
        const QString path = cdlMain.FileName;
        const QString title = cdlMain.FileTitle;
        RememberFolder(FolderOf(path));
        WriteChosenFile(path, title);
    } catch (const Failure& failure) {
        ShowSavingFailure(platform(), failure);
    } catch (const std::bad_alloc&) {
        ShowSavingFailure(platform(), MakeFailure(ErrorNumber::OutOfMemory));
    }
}

bool frmMainForm::PromptSaveChanges() {
    // True means the caller may go on. An empty document is not asked about, even when it is
    // modified.
    if (document().IsEmpty() || !document().IsModified())
        return true;
    const int answer = platform().ShowMessage(
        QStringLiteral("The opened file has not been saved yet. Would you like to save it "
                       "before opening new file?"),
        QStringLiteral("Save File"), MessageStyle::YesNo | MessageStyle::Question);
    // Any answer other than Yes lets the caller go on without saving.
    if (answer != Answer::Yes)
        return true;
    // Yes means the text must not be lost: when the save did not happen, nothing goes on.
    return Save().What == SaveResult::Saved;
}

int frmMainForm::IsReadOnly(const QString& Fn) {
    return document().IsReadOnly(Fn) ? 1 : 0;
}

#include "app/BusyCursor.h"
#include "app/Caption.h"
#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "files/DocumentPaths.h"
#include "files/DocumentStorage.h"
#include "platform/Failure.h"
#include "platform/FileSystemObject.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"

#include <new>

namespace {

const QString SavingTitle = QStringLiteral("Error Saving File");

void ShowSavingFailure(Platform& platform, const Failure& failure) {
    platform.ShowMessage(QStringLiteral("An error occured. Number: ") +
                             QString::number(failure.Number) + QStringLiteral(", Description: ") +
                             failure.Description + QStringLiteral("."),
                         SavingTitle, MessageStyle::OkOnly | MessageStyle::Exclamation);
}

} // namespace

FileIdentity frmMainForm::WriteDocument(const QString& path) {
    const SavedDocument saved =
        SaveDocumentFile(fileSystem(), path, txtClientArea->Text(), FileFormat);
    FileFormat = saved.Format;
    return saved.Identity;
}

bool frmMainForm::MayOverwrite(const QString& path, const QString& title) {
    if (!BoundFileIdentity)
        return true;
    const PathState now = fileSystem().StateOf(path);
    if (!ChangedSince(*BoundFileIdentity, now))
        return true;
    const QString text =
        now.What == PathState::NoFile
            ? title + QStringLiteral(" has been deleted or moved by another program since it "
                                     "was opened. Do you want to save it again?")
            : title + QStringLiteral(" has been changed by another program since it was "
                                     "opened. Do you want to overwrite it?");
    // No keeps the other program's file, so it is the default.
    return platform().ShowMessage(text, QStringLiteral("File Changed"),
                                  MessageStyle::YesNo | MessageStyle::Exclamation |
                                      MessageStyle::DefaultButton2) == Answer::Yes;
}

void frmMainForm::mnuSave_Click() {
    try {
        QString path;
        QString title;
        if (!HasFileName) {
            cdlMain.ShowSave();
            if (cdlMain.FileName.isEmpty())
                return;
            path = cdlMain.FileName;
            title = cdlMain.FileTitle;
            HasFileName = true;
            FullPathToFile = path;
            RememberFolder(FolderOf(path));
        } else {
            path = FullPathToFile;
            title = TitleFromCaption(Caption());
        }
        if (IsReadOnly(path) == 1) {
            platform().ShowMessage(QStringLiteral("The currently opened file is read-only. "
                                                  "Couldn't save. You may use Save As instead."),
                                   SavingTitle, MessageStyle::OkOnly | MessageStyle::Exclamation);
            SaveRefused = true;
            return;
        }
        if (!MayOverwrite(path, title))
            return;
        BusyCursor busy;
        BusyCursor::DrawPendingPaints(*this);
        BoundFileIdentity = WriteDocument(path);
        AddToFileHistory(FullPathToFile);
        SetCaption(DocumentCaption(title, Caption()));
        IsModified = false;
    } catch (const Failure& failure) {
        // Every failure is told, the path/file access error too: a save that did not happen
        // must not look like one that did.
        ShowSavingFailure(platform(), failure);
    } catch (const std::bad_alloc&) {
        ShowSavingFailure(platform(), MakeFailure(ErrorNumber::OutOfMemory));
    }
}

void frmMainForm::mnuSaveAs_Click() {
    try {
        const QString keptTitle = cdlMain.DialogTitle;
        cdlMain.DialogTitle = QStringLiteral("Save As");
        cdlMain.ShowSave();
        cdlMain.DialogTitle = keptTitle;
        if (cdlMain.FileName.isEmpty())
            return;
        const QString path = cdlMain.FileName;
        const QString title = cdlMain.FileTitle;
        RememberFolder(FolderOf(path));
        BusyCursor busy;
        BusyCursor::DrawPendingPaints(*this);
        const FileIdentity written = WriteDocument(path);
        AddToFileHistory(path);
        SetCaption(DocumentCaption(title, Caption()));
        IsModified = false;
        FullPathToFile = path;
        BoundFileIdentity = written;
        HasFileName = true;
    } catch (const Failure& failure) {
        ShowSavingFailure(platform(), failure);
    } catch (const std::bad_alloc&) {
        ShowSavingFailure(platform(), MakeFailure(ErrorNumber::OutOfMemory));
    }
}

bool frmMainForm::PromptSaveChanges() {
    if (txtClientArea->IsEmpty() || !IsModified)
        return true;
    const int answer = platform().ShowMessage(
        QStringLiteral("The opened file has not been saved yet. Would you like to save it "
                       "before opening new file?"),
        QStringLiteral("Save File"), MessageStyle::YesNo | MessageStyle::Question);
    if (answer != Answer::Yes)
        return true;
    mnuSave_Click();
    // Yes means the text must not be lost: when the save did not happen, nothing goes on.
    return !IsModified;
}

int frmMainForm::IsReadOnly(const QString& Fn) {
    if (Fn.isEmpty() || !FileSystemObject::FileExists(Fn))
        return 0;
    return FileSystemObject::IsReadOnly(Fn) ? 1 : 0;
}

/*
 * Starts new documents and loads files chosen in the dialog, dropped on the window or picked from
 * the recent list. The three ways of loading meet in LoadDocument, which settles unsaved changes,
 * lets the document do the reading and turns its result into history, caption or a message. The
 * dialog and drop paths also remember the folder, and they swallow failures that are thrown; a
 * failure returned in the result is handled in LoadDocument.
 */
#include "app/Caption.h"
#include "app/frmMainForm.h"
#include "files/Document.h"
#include "files/DocumentPaths.h"
#include "files/StoredPath.h"
#include "platform/BusyCursor.h"
#include "platform/Failure.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "settings/SettingsKeys.h"

namespace {
// Files longer than this ask before they load.
constexpr qint64 LargeFileBytes = 150000;

void ShowTooLargeToOpen(Platform& platform) {
    platform.ShowMessage(
        QStringLiteral("Not enough memory available to open this file. ") +
            QStringLiteral("Quit one or more applications to increase available memory, ") +
            QStringLiteral("or open a smaller file."),
        QStringLiteral("Out Of Memory"), MessageStyle::OkOnly | MessageStyle::Exclamation);
}
} // namespace

int frmMainForm::AnswerLargeFileQuestion() {
    return platform().ShowMessage(
        QStringLiteral("The file you are trying to open is large enough. It may or ") +
            QStringLiteral("not open correctly. The machine might seem to be not-responding "
                           "during ") +
            QStringLiteral("operation. Do you want to continue?"),
        QStringLiteral("Continue Opening"), MessageStyle::YesNo | MessageStyle::Exclamation);
}

void frmMainForm::mnuNew_Click() {
    // A save refused or failed in its question stops only this New.
    if (!PromptSaveChanges())
        return;
    // Reached only once the old text is dealt with, since Clear discards it.
    document().Clear();
    SetCaption(UntitledCaption(Caption()));
    DisableSearchMenus();
}

void frmMainForm::mnuOpen_Click() {
    if (!PromptSaveChanges())
        return;
    try {
        cdlMain.ShowOpen();
        // Without a name, neither the remembered folder nor the document is touched.
        if (cdlMain.FileName.isEmpty())
            return;
        OpenChosenFile(cdlMain.FileName, cdlMain.FileTitle);
    } catch (const Failure&) {
        // Open fails silently.
    } catch (const std::bad_alloc&) {
    }
}

void frmMainForm::OpenDroppedFile(const QString& path) {
    if (!PromptSaveChanges())
        return;
    try {
        OpenChosenFile(path, FileTitleOf(path));
    } catch (const Failure&) {
        // As Open, silently.
    } catch (const std::bad_alloc&) {
    }
}

void frmMainForm::OpenChosenFile(const QString& path, const QString& title) {
    // Remembered before the load, so the folder is kept even when the file then fails to open.
    RememberFolder(FolderOf(path));
    LoadDocument(path, title);
}

void frmMainForm::mnuFiles_Click(int index) {
    const QString path =
        PathFromStoredForm(ReadSetting(Settings::MRUFiles, Settings::MRUKey(index)));
    LoadDocument(path, FileTitleOf(path), qint16(index));
}

void frmMainForm::LoadDocument(const QString& path, const QString& title,
                               std::optional<qint16> historyIndex) {
    // A pick from the recent list has asked nothing before this point; the dialog and drop paths
    // have already been through the question.
    if (!PromptSaveChanges())
        return;
    // Busy from the read on; the question, and a message after, need the normal pointer.
    std::optional<BusyCursor> busy;
    const auto goOn = [this, &busy](qint64 length) {
        // A file of exactly 150000 bytes loads unasked, one of 150001 asks. Only No turns it down.
        if (length > LargeFileBytes && AnswerLargeFileQuestion() == Answer::No) {
            setFocus();
            return false;
        }
        busy.emplace();
        BusyCursor::DrawPendingPaints(*this);
        return true;
    };
    const LoadResult result = document().Load(path, title, goOn);
    if (result.What == LoadResult::Loaded) {
        // Only a file that did load enters the history.
        AddToFileHistory(path);
        SetCaption(DocumentCaption(title, Caption()));
    }
    busy.reset();
    // A load turned down at the size question is no failure and ends here without a message.
    if (result.What != LoadResult::Failed)
        return;
    if (result.Problem->Number == ErrorNumber::OutOfMemory)
        ShowTooLargeToOpen(platform());
    // Failures other than a missing file stop here, so they cost no history entry.
    if (result.Problem->Number != ErrorNumber::FileNotFound)
        return;
    platform().ShowMessage(
        QStringLiteral("File not found. Probably it has been moved from its original location"),
        QStringLiteral("File Open Error"), MessageStyle::OkOnly | MessageStyle::Exclamation);
    // Set only for a pick from the recent list, whose slot now names a missing file.
    if (historyIndex)
        RemoveFromFileHistory(*historyIndex);
}

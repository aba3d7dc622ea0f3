#include "app/BusyCursor.h"
#include "app/Caption.h"
#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "files/DocumentPaths.h"
#include "files/DocumentStorage.h"
#include "files/LoadCost.h"
#include "files/StoredPath.h"
#include "platform/AvailableMemory.h"
#include "platform/Failure.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "settings/SettingsKeys.h"

#include <new>

namespace {
// Files longer than this ask before they load.
constexpr qint64 LargeFileBytes = 150000;
constexpr qint16 NoHistoryIndex = -1;

void ShowTooLargeToOpen(Platform& platform) {
    platform.ShowMessage(
        QStringLiteral("Not enough memory available to open this file. ") +
            QStringLiteral("Quit one or more applications to increase available memory, ") +
            QStringLiteral("or open a smaller file."),
        QStringLiteral("Out Of Memory"), MessageStyle::OkOnly | MessageStyle::Exclamation);
}
} // namespace

void frmMainForm::mnuNew_Click() {
    const bool mayGoOn = PromptSaveChanges();
    // A refusal stops only the New whose own question it answered.
    SaveRefused = false;
    if (!mayGoOn)
        return;
    txtClientArea->SetText(QString());
    HasFileName = false;
    SetCaption(UntitledCaption(Caption()));
    IsModified = false;
    DisableSearchMenus();
    FullPathToFile.clear();
    FileFormat = DocumentFormat();
    BoundFileIdentity.reset();
}

void frmMainForm::mnuOpen_Click() {
    if (!PromptSaveChanges())
        return;
    try {
        cdlMain.ShowOpen();
        if (cdlMain.FileName.isEmpty())
            return;
        OpenChosenFile(cdlMain.FileName, cdlMain.FileTitle);
    } catch (...) {
        // Open fails silently.
    }
}

void frmMainForm::OpenDroppedFile(const QString& path) {
    if (!PromptSaveChanges())
        return;
    try {
        OpenChosenFile(path, FileTitleOf(path));
    } catch (...) {
        // As Open, silently.
    }
}

void frmMainForm::OpenChosenFile(const QString& path, const QString& title) {
    RememberFolder(FolderOf(path));
    ClickedHistoryIndex = NoHistoryIndex;
    LoadDocument(path, title);
}

void frmMainForm::mnuFiles_Click(int index) {
    const QString path =
        PathFromStoredForm(ReadSetting(Settings::MRUFiles, Settings::MRUKey(index)));
    ClickedHistoryIndex = qint16(index);
    LoadDocument(path, FileTitleOf(path));
    ClickedHistoryIndex = NoHistoryIndex;
}

void frmMainForm::LoadDocument(const QString& path, const QString& title) {
    if (!PromptSaveChanges())
        return;
    try {
        if (fileSystem().FileLength(path) > LargeFileBytes) {
            const int answer = platform().ShowMessage(
                QStringLiteral("The file you are trying to open is large enough. It may or ") +
                    QStringLiteral("not open correctly. The machine might seem to be "
                                   "not-responding during ") +
                    QStringLiteral("operation. Do you want to continue?"),
                QStringLiteral("Continue Opening"),
                MessageStyle::YesNo | MessageStyle::Exclamation);
            if (answer == Answer::No) {
                setFocus();
                return;
            }
        }
        BusyCursor busy;
        BusyCursor::DrawPendingPaints(*this);
        // The file's bytes are freed before the text is set, so the peak stays that of the
        // text area taking the text.
        LoadedDocument loaded = LoadDocumentFile(fileSystem(), path);
        if (!FitsInMemory(TextAreaCost(ShapeOf(loaded.Document.Text)), AvailableMemory()))
            throw MakeFailure(ErrorNumber::OutOfMemory);
        // Handed over rather than shared, so that the text area need not copy it.
        txtClientArea->SetText(std::move(loaded.Document.Text));
        FileFormat = loaded.Document.Format;
        FullPathToFile = path;
        BoundFileIdentity = loaded.Identity;
        AddToFileHistory(path);
        SetCaption(DocumentCaption(title, Caption()));
        IsModified = false;
        HasFileName = true;
    } catch (const Failure& failure) {
        if (failure.Number == ErrorNumber::OutOfMemory)
            ShowTooLargeToOpen(platform());
        if (failure.Number != ErrorNumber::FileNotFound)
            return;
        platform().ShowMessage(
            QStringLiteral("File not found. Probably it has been moved from its original location"),
            QStringLiteral("File Open Error"), MessageStyle::OkOnly | MessageStyle::Exclamation);
        if (ClickedHistoryIndex != NoHistoryIndex)
            RemoveFromFileHistory(ClickedHistoryIndex);
    } catch (const std::bad_alloc&) {
        ShowTooLargeToOpen(platform());
    }
}

/*
 * Keeps the File menu's recent items and the dialogs' starting folder in step with what is stored.
 * Each change to the recent list that is made here goes to recentFiles first and is then drawn by
 * RefreshFileHistoryMenu, which reads the slots back. The folder goes through the settings in its
 * stored form, and cdlMain.InitDir follows it.
 */
#include "app/frmMainForm.h"
#include "files/DocumentPaths.h"
#include "files/HistorySlots.h"
#include "files/RecentFiles.h"
#include "files/StoredPath.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QAction>

void frmMainForm::RefreshFileHistoryMenu() {
    for (int i = 0; i < HistorySlots; ++i) {
        const QString path = recentFiles->Path(i);
        // The first empty slot ends the list. With paths in slots 0 and 1 only, items 0 and 1 are
        // shown, item 2 is hidden and slot 3 is not read.
        if (path.isEmpty()) {
            if (i == 0) {
                sep5->setVisible(false);
                for (QAction* item : mnuFiles) {
                    item->setText(QString());
                    item->setVisible(false);
                }
            } else {
                mnuFiles[i]->setText(QString());
                mnuFiles[i]->setVisible(false);
            }
            return;
        }
        sep5->setVisible(true);
        mnuFiles[i]->setText(RecentFileCaption(i, path));
        mnuFiles[i]->setVisible(true);
    }
}

void frmMainForm::AddToFileHistory(const QString& path) {
    // A path already listed is neither written again nor moved.
    if (recentFiles->Add(path))
        RefreshFileHistoryMenu();
}

void frmMainForm::RemoveFromFileHistory(qint16 index) {
    recentFiles->Remove(index);
    RefreshFileHistoryMenu();
}

void frmMainForm::RememberFolder(const QString& folder) {
    WriteSetting(Settings::FolderName, Settings::Folder, StoredFormOf(folder));
    // The folder just written is also the fallback, so both outcomes pass through the same
    // conversion.
    cdlMain.InitDir = PathFromStoredForm(
        ReadSetting(Settings::FolderName, Settings::Folder, StoredFormOf(folder)));
}

void frmMainForm::SetInitialFolder() {
    const QString folder = PathFromStoredForm(ReadSetting(Settings::FolderName, Settings::Folder));
    // With no folder kept, the dialogs start in the program's folder.
    cdlMain.InitDir = folder.isEmpty() ? platform().ProgramFolder() : folder;
}

void frmMainForm::mnuClearFileHistory_Click() {
    settings().Reload();
    if (recentFiles->Path(0).isEmpty())
        return;
    const int answer = platform().ShowMessage(
        QStringLiteral("Do you want to delete the history items from File menu?"),
        QStringLiteral("Clear File History"), MessageStyle::YesNo | MessageStyle::Question);
    if (answer != Answer::Yes)
        return;
    recentFiles->Clear();
    RefreshFileHistoryMenu();
}

void frmMainForm::mnuClearFolderHistory_Click() {
    if (ReadSetting(Settings::FolderName, Settings::Folder).isEmpty())
        return;
    const int answer = platform().ShowMessage(
        QStringLiteral("Do you want to delete the 'Remember last folder accessed' feature?"),
        QStringLiteral("Clear Folder History"), MessageStyle::YesNo | MessageStyle::Question);
    if (answer != Answer::Yes)
        return;
    settings().EraseSettings(Settings::Application, Settings::FolderName);
    // Erasing the setting leaves the dialog's own copy, which would keep the old folder for this
    // run.
    cdlMain.InitDir = platform().ProgramFolder();
}

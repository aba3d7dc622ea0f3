/*
 * Keeps the File menu's recent items in step with the stored list and carries out the two commands
 * that clear remembered files and folders. Changes to single entries go through the document
 * session, while clearing works on the lists directly and only after a Yes.
 */
#include "app/frmMainForm.h"
#include "files/DocumentPaths.h"
#include "files/DocumentSession.h"
#include "files/HistorySlots.h"
#include "files/LastFolder.h"
#include "files/RecentFiles.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "settings/SettingsStore.h"

#include <QAction>

void frmMainForm::RefreshFileHistoryMenu() {
    for (int i = 0; i < HistorySlots; ++i) {
        const QString path = recentFiles->Path(i);
        // The first empty slot ends the list. With two paths, the pass for i = 2 hides that item
        // and returns without touching later ones, which is enough while the list loses one path
        // at a time. An empty first slot hides the separator and the whole group.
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
    documents->AddToFileHistory(path);
}

void frmMainForm::RemoveFromFileHistory(qint16 index) {
    documents->RemoveFromFileHistory(index);
}

void frmMainForm::RememberFolder(const QString& folder) {
    documents->RememberFolder(folder);
}

void frmMainForm::SetInitialFolder() {
    documents->SetInitialFolder();
}

void frmMainForm::mnuClearFileHistory_Click() {
    // The settings are read again before the check, so it does not rest on values loaded earlier.
    settings().Reload();
    if (recentFiles->Path(0).isEmpty())
        return;
    const int answer = platform().ShowMessage(
        QStringLiteral("Do you want to delete the history items from File menu?"),
        QStringLiteral("Clear File History"), MessageStyle::YesNo | MessageStyle::Question);
    if (answer != Answer::Yes)
        return;
    recentFiles->Clear();
    // Slot 0 is empty now, so this hides the separator and all the items.
    RefreshFileHistoryMenu();
}

void frmMainForm::mnuClearFolderHistory_Click() {
    if (lastFolder->Kept().isEmpty())
        return;
    const int answer = platform().ShowMessage(
        QStringLiteral("Do you want to delete the 'Remember last folder accessed' feature?"),
        QStringLiteral("Clear Folder History"), MessageStyle::YesNo | MessageStyle::Question);
    if (answer != Answer::Yes)
        return;
    lastFolder->Forget();
    // The file dialog holds its own starting folder, which forgetting the kept one does not reset.
    cdlMain.InitDir = platform().ProgramFolder();
}

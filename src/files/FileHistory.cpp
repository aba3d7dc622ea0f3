#include "app/frmMainForm.h"
#include "files/DocumentPaths.h"
#include "files/HistorySlots.h"
#include "files/StoredPath.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QAction>

namespace {
// The startup scan also looks at the key after the last slot, which nothing writes, so that
// with four stored paths the next one wraps to slot 0.
constexpr int ScannedKeys = HistorySlots + 1;
} // namespace

void frmMainForm::RefreshFileHistoryMenu() {
    for (int i = 0; i < HistorySlots; ++i) {
        const QString path =
            PathFromStoredForm(ReadSetting(Settings::MRUFiles, Settings::MRUKey(i)));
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

QStringList frmMainForm::StoredFileHistory() const {
    QStringList slots;
    for (int i = 0; i < HistorySlots; ++i)
        slots << ReadSetting(Settings::MRUFiles, Settings::MRUKey(i));
    return slots;
}

void frmMainForm::TakeFileHistoryAfresh() {
    // Another editor may have changed the list since this window last looked at it.
    settings().Reload();
    const QStringList stored = StoredFileHistory();
    NextHistorySlot = NextHistorySlotAfresh(SeenFileHistory, stored, NextHistorySlot);
    SeenFileHistory = stored;
}

void frmMainForm::AddToFileHistory(const QString& path) {
    TakeFileHistoryAfresh();
    if (NextHistorySlot == HistorySlots)
        NextHistorySlot = 0;
    // Exact and case-sensitive: paths that differ in case are different files here.
    for (int i = 0; i < HistorySlots; ++i)
        if (PathFromStoredForm(ReadSetting(Settings::MRUFiles, Settings::MRUKey(i))) == path)
            return;
    const QString stored = StoredFormOf(path);
    WriteSetting(Settings::MRUFiles, Settings::MRUKey(NextHistorySlot), stored);
    SeenFileHistory[NextHistorySlot] = stored;
    ++NextHistorySlot;
    RefreshFileHistoryMenu();
}

void frmMainForm::RemoveFromFileHistory(qint16 index) {
    settings().Reload();
    settings().EraseSettings(Settings::Application, Settings::MRUFiles, Settings::MRUKey(index));
    for (int i = index; i < HistorySlots - 1; ++i)
        WriteSetting(Settings::MRUFiles, Settings::MRUKey(i),
                     ReadSetting(Settings::MRUFiles, Settings::MRUKey(i + 1)));
    settings().EraseSettings(Settings::Application, Settings::MRUFiles,
                             Settings::MRUKey(HistorySlots - 1));
    ScanNextHistorySlot();
    RefreshFileHistoryMenu();
}

void frmMainForm::RememberFolder(const QString& folder) {
    WriteSetting(Settings::FolderName, Settings::Folder, StoredFormOf(folder));
    cdlMain.InitDir = PathFromStoredForm(
        ReadSetting(Settings::FolderName, Settings::Folder, StoredFormOf(folder)));
}

void frmMainForm::SetInitialFolder() {
    const QString folder = PathFromStoredForm(ReadSetting(Settings::FolderName, Settings::Folder));
    cdlMain.InitDir = folder.isEmpty() ? platform().ProgramFolder() : folder;
}

void frmMainForm::ScanNextHistorySlot() {
    for (int i = 0; i < ScannedKeys; ++i) {
        if (ReadSetting(Settings::MRUFiles, Settings::MRUKey(i)).isEmpty()) {
            NextHistorySlot = qint16(i);
            break;
        }
    }
    SeenFileHistory = StoredFileHistory();
}

void frmMainForm::mnuClearFileHistory_Click() {
    settings().Reload();
    if (ReadSetting(Settings::MRUFiles, Settings::MRUKey(0)).isEmpty())
        return;
    const int answer = platform().ShowMessage(
        QStringLiteral("Do you want to delete the history items from File menu?"),
        QStringLiteral("Clear File History"), MessageStyle::YesNo | MessageStyle::Question);
    if (answer != Answer::Yes)
        return;
    settings().EraseSettings(Settings::Application, Settings::MRUFiles);
    NextHistorySlot = 0;
    SeenFileHistory = StoredFileHistory();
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
    cdlMain.InitDir = platform().ProgramFolder();
}

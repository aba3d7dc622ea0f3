/*
 * Keeps the recent paths under numbered keys in the settings store; memory holds just the next
 * slot to write and the slots as last seen. Add reloads the store and reworks that slot before it
 * writes, going round the slots in turn. Remove closes the gap and scans again for the first empty
 * slot, and Clear starts over at slot 0.
 */
#include "files/RecentFiles.h"

#include "files/HistorySlots.h"
#include "files/StoredPath.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

namespace {
// The startup scan also looks at the key after the last slot, which nothing writes, so that
// with four stored paths the next one wraps to slot 0.
constexpr int ScannedKeys = HistorySlots + 1;
} // namespace

RecentFiles::RecentFiles(SettingsStore& settings)
    : store(settings), SeenFileHistory(HistorySlots) {}

QString RecentFiles::Path(int slot) const {
    return PathFromStoredForm(
        store.ReadSetting(Settings::Application, Settings::MRUFiles, Settings::MRUKey(slot)));
}

QStringList RecentFiles::StoredFileHistory() const {
    QStringList slots;
    for (int i = 0; i < HistorySlots; ++i)
        slots << store.ReadSetting(Settings::Application, Settings::MRUFiles, Settings::MRUKey(i));
    return slots;
}

void RecentFiles::TakeFileHistoryAfresh() {
    store.Reload();
    const QStringList stored = StoredFileHistory();
    // Must come before SeenFileHistory is replaced: the old list set against the new one shows
    // what another editor wrote.
    NextHistorySlot = NextHistorySlotAfresh(SeenFileHistory, stored, NextHistorySlot);
    SeenFileHistory = stored;
}

bool RecentFiles::Add(const QString& path) {
    TakeFileHistoryAfresh();
    // With slots 0 to 3 taken the next is 4, so the new path overwrites slot 0 and the next
    // becomes 1.
    if (NextHistorySlot == HistorySlots)
        NextHistorySlot = 0;
    for (int i = 0; i < HistorySlots; ++i)
        if (Path(i) == path)
            return false;
    const QString stored = StoredFormOf(path);
    store.WriteSetting(Settings::Application, Settings::MRUFiles, Settings::MRUKey(NextHistorySlot),
                       stored);
    SeenFileHistory[NextHistorySlot] = stored;
    ++NextHistorySlot;
    return true;
}

void RecentFiles::Remove(qint16 index) {
    store.Reload();
    store.EraseSettings(Settings::Application, Settings::MRUFiles, Settings::MRUKey(index));
    // Ascending, so that each slot is read before it is overwritten: removing 1 from A, B, C, D
    // leaves A, C, D and an empty slot 3, which the scan then makes the next.
    for (int i = index; i < HistorySlots - 1; ++i)
        store.WriteSetting(
            Settings::Application, Settings::MRUFiles, Settings::MRUKey(i),
            store.ReadSetting(Settings::Application, Settings::MRUFiles, Settings::MRUKey(i + 1)));
    store.EraseSettings(Settings::Application, Settings::MRUFiles,
                        Settings::MRUKey(HistorySlots - 1));
    ScanNextHistorySlot();
}

void RecentFiles::Clear() {
    store.EraseSettings(Settings::Application, Settings::MRUFiles);
    NextHistorySlot = 0;
    SeenFileHistory = StoredFileHistory();
}

void RecentFiles::ScanNextHistorySlot() {
    for (int i = 0; i < ScannedKeys; ++i) {
        if (store.ReadSetting(Settings::Application, Settings::MRUFiles, Settings::MRUKey(i))
                .isEmpty()) {
            NextHistorySlot = qint16(i);
            break;
        }
    }
    SeenFileHistory = StoredFileHistory();
}

#pragma once

#include <QStringList>
#include <QtGlobal>

class SettingsStore;

// The recent-files list the settings store keeps (four slots), and where this editor writes
// the next new path. A second editor may share the store, so each change reads the stored
// list in afresh first and works out the next slot from what the other one wrote.
class RecentFiles {
public:
    // The store must outlive the list.
    explicit RecentFiles(SettingsStore& store);

    // The path in a slot (0 to 3) as stored now; "" for an empty slot.
    QString Path(int slot) const;
    // Puts path in the next slot, unless the list holds it already (compared exactly and
    // case-sensitively). False when the list was left as it was.
    bool Add(const QString& path);
    // Empties a slot; the later paths move up.
    void Remove(qint16 index);
    // Forgets every path.
    void Clear();
    // The startup scan: the next slot is the first empty one.
    void ScanNextHistorySlot();

private:
    QStringList StoredFileHistory() const;
    void TakeFileHistoryAfresh();

    SettingsStore& store;
    qint16 NextHistorySlot = 0; // 0 to 4; 4 wraps to 0
    // The slots as this window last read or wrote them, so that what another editor changed
    // since shows.
    QStringList SeenFileHistory;
};

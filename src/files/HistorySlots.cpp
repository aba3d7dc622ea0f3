#include "files/HistorySlots.h"

qint16 NextHistorySlotAfresh(const QStringList& seen, const QStringList& stored, qint16 next) {
    if (stored == seen)
        return next;
    const qsizetype empty = stored.indexOf(QString());
    if (empty >= 0)
        return qint16(empty);
    const auto changed = [&](int slot) { return seen.value(slot) != stored.value(slot); };
    // Looking from the window's own next slot, the first changed slot followed by an unchanged
    // one ends what the other editor wrote.
    for (int step = 0; step < HistorySlots; ++step) {
        const int slot = (next + step) % HistorySlots;
        const int after = (slot + 1) % HistorySlots;
        if (changed(slot) && !changed(after))
            return qint16(after);
    }
    return next;
}

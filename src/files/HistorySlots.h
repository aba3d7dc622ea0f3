#pragma once

#include <QStringList>
#include <QtGlobal>

// The recent-files slots: four paths, "" for an empty slot.
constexpr int HistorySlots = 4;

// Where the next new recent file goes, given the slots as this window last read or wrote them
// (seen), the slots as stored now (stored) and the window's own next slot (0 to 4; 4 wraps to
// 0). Another editor on the same store may have changed the list in between:
// - unchanged: next, so one editor fills the slots in rotation;
// - changed, with an empty slot: the first empty one, as the startup scan would find it;
// - changed and full: the slot after the last run of slots the other editor wrote, so that
//   its newest path is not the one overwritten; next when it rewrote all four.
qint16 NextHistorySlotAfresh(const QStringList& seen, const QStringList& stored, qint16 next);

/*
 * Derives the next flush from the first and last unflushed change: with the defaults, changes at 0
 * and 700 make it 800.
 */
#include "recovery/FlushSchedule.h"

void FlushSchedule::Changed(qint64 now) {
    if (!first)
        first = now;
    last = now;
}

std::optional<qint64> FlushSchedule::DueAt() const {
    if (!first)
        return std::nullopt;
    return qMin(last + pause, *first + longestWait);
}

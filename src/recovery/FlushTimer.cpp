/*
 * Runs flush from a single-shot timer whose due time comes from the schedule. Changed only notes
 * the time and starts an idle timer; Fire then waits on, flushes or, with nothing due, makes the
 * one look for a flush wanted without a change.
 */
#include "recovery/FlushTimer.h"

#include <QElapsedTimer>

namespace {

qint64 SteadyMilliseconds() {
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

} // namespace

FlushTimer::FlushTimer(std::function<void()> flush, std::function<bool()> wantsFlush,
                       const FlushSchedule& schedule, QObject* parent)
    : QObject(parent), flush(std::move(flush)), wantsFlush(std::move(wantsFlush)),
      clock(SteadyMilliseconds), schedule(schedule) {
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &FlushTimer::Fire);
}

void FlushTimer::Changed() {
    const qint64 now = clock();
    schedule.Changed(now);
    lookingAgain = false;
    // Started once per flush; Fire waits on for a pause that has not come yet.
    if (!timer.isActive())
        timer.start(int(qMax<qint64>(0, *schedule.DueAt() - now)));
}

void FlushTimer::FlushNow() {
    timer.stop();
    lookingAgain = false;
    schedule.Flushed();
    flush();
}

void FlushTimer::Fire() {
    const std::optional<qint64> due = schedule.DueAt();
    if (!due) {
        if (lookingAgain && wantsFlush())
            flush();
        lookingAgain = false;
        return;
    }
    const qint64 now = clock();
    // The timer may have been started for an earlier due time or for the look after a flush: with
    // a pause of 300, a change 100 after a flush is due at 400, so Fire at 300 waits 100 more.
    if (now < *due) {
        timer.start(int(*due - now));
        return;
    }
    schedule.Flushed();
    flush();
    lookingAgain = true;
    timer.start(int(schedule.Pause()));
}

#pragma once

#include "recovery/FlushSchedule.h"

#include <QObject>
#include <QTimer>

#include <functional>

// Runs a record's flush on the window's thread as FlushSchedule says. Changed costs a clock
// read and, after a flush, starting one timer: nothing that waits on the disk. After each flush
// it looks once more, a pause later, for a flush the disk's thread asked for (a snapshot after
// the loaded file changed, say).
class FlushTimer : public QObject {
    Q_OBJECT
public:
    // flush runs the flush; wantsFlush says whether one is wanted without a change.
    FlushTimer(std::function<void()> flush, std::function<bool()> wantsFlush,
               const FlushSchedule& schedule = FlushSchedule(), QObject* parent = nullptr);

    // A steady clock in milliseconds; QElapsedTimer's by default.
    void SetClock(std::function<qint64()> clock) { this->clock = std::move(clock); }
    // At every edit.
    void Changed();
    // Flushes what waits now, as before a save or at exit, and stops the timer.
    void FlushNow();
    bool IsWaiting() const { return timer.isActive(); }

private:
    void Fire();

    std::function<void()> flush;
    std::function<bool()> wantsFlush;
    std::function<qint64()> clock;
    FlushSchedule schedule;
    QTimer timer;
    bool lookingAgain = false;
};

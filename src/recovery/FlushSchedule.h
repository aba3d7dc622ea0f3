#pragma once

#include <QtGlobal>

#include <optional>

// When a record's edits are flushed: once typing pauses, and while it goes on at least every
// so often, so that a crash loses at most the last second. Times are milliseconds of any
// steady clock.
class FlushSchedule {
public:
    static constexpr qint64 DefaultPause = 300;
    static constexpr qint64 DefaultLongestWait = 800;

    explicit FlushSchedule(qint64 pause = DefaultPause, qint64 longestWait = DefaultLongestWait)
        : pause(pause), longestWait(longestWait) {}

    void Changed(qint64 now);
    // When the next flush is due: a pause after the last change, or the longest wait after the
    // first change not yet flushed, whichever comes first; nothing when nothing waits.
    std::optional<qint64> DueAt() const;
    void Flushed() { first.reset(); }
    qint64 Pause() const { return pause; }

private:
    qint64 pause;
    qint64 longestWait;
    std::optional<qint64> first;
    qint64 last = 0;
};

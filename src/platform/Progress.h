#pragma once

#include <QString>

#include <functional>
#include <memory>

class Platform;

// How long work that knows no window tells how far it has come: called now and then with the
// units done of the total, it returns false to stop the work where stopping is offered.
using ProgressReport = std::function<bool(qint64 done, qint64 total)>;

// Thrown by work that a progress report stopped; whatever the work was building is given up and
// what it worked on is left as it was.
struct WorkCancelled {};

// A progress window while it lives: told how far the work has come, asked whether the user
// cancelled it.
class ProgressShown {
public:
    virtual ~ProgressShown() = default;
    // The units done of the total it was begun with; false once the user cancelled.
    virtual bool Advance(qint64 done) = 0;
};

// The report handed to long work on behalf of a command: a progress window begun only once the
// work has done a step (so that short work shows nothing), then told at every further step and
// at the end.
// Reports of the units done in between cost a comparison. Not copyable; the report it gives
// must not outlive it.
class ProgressMeter {
public:
    // About a megabyte of text or bytes.
    static constexpr qint64 DefaultStep = 1 << 20;

    ProgressMeter(Platform& platform, QString title, QString label, bool cancellable,
                  qint64 step = DefaultStep);
    ~ProgressMeter();
    ProgressMeter(const ProgressMeter&) = delete;
    ProgressMeter& operator=(const ProgressMeter&) = delete;

    ProgressReport Report();
    bool Tell(qint64 done, qint64 total);

private:
    Platform& platform;
    QString title;
    QString label;
    bool cancellable;
    qint64 step;
    qint64 next;
    bool cancelled = false;
    std::unique_ptr<ProgressShown> shown;
};

#include "platform/Progress.h"

#include "platform/Platform.h"

#include <utility>

ProgressMeter::ProgressMeter(Platform& services, QString windowTitle, QString text, bool mayCancel,
                             qint64 units)
    : platform(services), title(std::move(windowTitle)), label(std::move(text)),
      cancellable(mayCancel), step(qMax<qint64>(units, 1)), next(step) {}

ProgressMeter::~ProgressMeter() = default;

ProgressReport ProgressMeter::Report() {
    return [this](qint64 done, qint64 total) { return Tell(done, total); };
}

bool ProgressMeter::Tell(qint64 done, qint64 total) {
    if (cancelled)
        return false;
    // A pass begun again (a load trying another encoding) counts from its start again.
    if (done < next - step)
        next = done + step;
    // Once shown, the end is shown too.
    if (done < next && !(shown && done >= total))
        return true;
    next = done + step;
    if (!shown)
        shown = platform.ShowProgress(title, label, total, cancellable);
    if (!shown->Advance(done) && cancellable)
        cancelled = true;
    return !cancelled;
}

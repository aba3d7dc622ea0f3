#include "platform/PaintThreads.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

void KeepPaintThread() {
    KeepPaintThread(*QThreadPool::globalInstance());
}

void KeepPaintThread(QThreadPool& pool) {
    pool.setExpiryTimeout(-1);
    pool.setMaxThreadCount(1);
    // The pool creates its thread here, while memory is plentiful; the thread's own set-up (its
    // event dispatcher, its share of the heap) happens before it runs its first task.
    QSemaphore ran;
    pool.start([&ran] { ran.release(); });
    ran.acquire();
    // The thread books itself as waiting, which allocates the first time, after the task.
    while (pool.activeThreadCount() > 0)
        QThread::yieldCurrentThread();
}

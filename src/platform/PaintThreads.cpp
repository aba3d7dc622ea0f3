#include "platform/PaintThreads.h"

#include <QThreadPool>

void KeepPaintThread() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setMaxThreadCount(1);
    // The pool creates its thread here, while memory is plentiful.
    pool->start([] {});
}

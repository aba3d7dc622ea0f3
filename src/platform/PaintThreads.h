#pragma once

class QThreadPool;

// Qt's raster engine splits a large fill, and an image conversion, over the global thread pool
// and waits for every part. A pool thread that cannot start (the address space is used up)
// takes its part with it, and the paint never ends. Gives the pool one thread, started now and
// never retired, that takes every part, so that no paint needs a new thread later. Returns once
// that thread is set up and waiting for work, since a thread sets itself up only when it first
// runs, and memory may have run out by then. Call once, after the application object exists
// and before anything is painted.
void KeepPaintThread();
// The same for another pool.
void KeepPaintThread(QThreadPool& pool);

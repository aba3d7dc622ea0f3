#pragma once

// Qt's raster engine splits a large fill, and an image conversion, over the global thread pool
// and waits for every part. A pool thread that cannot start (the address space is used up)
// takes its part with it, and the paint never ends. Gives the pool one thread, started now and
// never retired, that takes every part, so that no paint needs a new thread later. Call once,
// after the application object exists and before anything is painted.
void KeepPaintThread();

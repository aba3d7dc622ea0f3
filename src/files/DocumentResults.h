#pragma once

#include "platform/Failure.h"

// What a load or a save came to. Problem is set only when it failed.
struct LoadResult {
    enum Outcome {
        Loaded,
        Declined, // the caller chose not to load, knowing the file's length
        Failed,
    };
    Outcome What = Loaded;
    Failure Problem;
};

struct SaveResult {
    enum Outcome {
        Saved,
        Cancelled, // the user chose not to save: no name, or another program's file kept
        Refused,   // the bound file is read-only; nothing was written
        Failed,
    };
    Outcome What = Saved;
    Failure Problem;
};

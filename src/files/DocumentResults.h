#pragma once

#include "platform/Failure.h"

#include <optional>

// What a load or a save came to, with the failure when it failed.
struct LoadResult {
    enum Outcome {
        Loaded,
        Declined,  // the caller chose not to load, knowing the file's length
        Cancelled, // the user stopped the read: the document is as it was
        Failed,
    };
    Outcome What = Loaded;
    std::optional<Failure> Problem;
};

struct SaveResult {
    enum Outcome {
        Saved,
        Cancelled, // the user chose not to save: no name, or another program's file kept
        Refused,   // the bound file is read-only; nothing was written
        Failed,
    };
    Outcome What = Saved;
    std::optional<Failure> Problem;
};

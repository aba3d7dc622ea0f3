#pragma once

#include <functional>

// The points a save passes, in order, for a test to stop it at (a helper process killed there);
// the editor itself passes no hook.
enum class SaveStage {
    TemporaryCreated, // replacement: the temporary file made beside the file, nothing in it
    BackupStarted,    // in place: the note made, the copy of the old bytes begun
    BackupCopied,     // in place: that copy whole and synced; the file not yet touched
    PieceWritten,     // after each piece of the new bytes
    Synced,           // every new byte synced; the temporary file not yet renamed into place
    Replaced,         // the file whole and new; its leftovers not yet removed
};

using SaveStageHook = std::function<void(SaveStage)>;

#pragma once

#include <QtGlobal>

// What a recovery record keeps, and when it starts again from a snapshot.
struct RecordPolicy {
    // A loaded file no longer than this is copied into its record at the first flush, so that
    // the text can be rebuilt however the file changes after a crash; a longer one is named
    // only, and its text is rebuilt while the file is unchanged.
    qint64 LargestFileCopied = qint64(32) << 20;
    // The log of edits gives way to a snapshot of the text once it outgrows the text's own
    // UTF-16 size by this much.
    qint64 SnapshotSlack = qint64(64) << 10;
};

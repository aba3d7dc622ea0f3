#pragma once

#include "recovery/RecordFormat.h"
#include "text/TextBuffer.h"

#include <QString>

#include <optional>

class FileSystem;

// A document's text rebuilt from its recovery record, in a buffer the view can take over.
struct RecoveredText {
    enum Outcome {
        Whole,       // every edit recorded, applied
        Partial,     // the record was damaged; the edits before the damage are applied
        FileChanged, // the record names a file that changed or went since, and holds no copy of
                     // it: nothing could be rebuilt
    };
    Outcome What = Whole;
    TextBuffer Buffer;
    size_t EditsApplied = 0;

    QString Text() const { return Buffer.Text(); }
};

// The text the record's edits start from: its last snapshot, the copy of the file it was
// loaded from, that file itself (loaded as the editor loads it) while it is unchanged, or
// nothing, in a buffer of its own (a file's in its loaded pieces). Nothing when the file is
// needed and has changed or gone.
std::optional<TextBuffer> FirstText(const RecordContents& contents, FileSystem& files);

// The text as it was at the record's last whole batch, or as far as a damaged record goes.
RecoveredText RebuildText(const RecordContents& contents, FileSystem& files);

#pragma once

#include "text/TextBuffer.h"

#include <QString>

#include <optional>
#include <vector>

// One change of a document's text as a recovery record keeps it. Positions and lengths count
// UTF-16 units of the text as it is just before the change.
struct RecordedEdit {
    enum Kind : quint8 {
        Insert,      // Text at Position
        Remove,      // Length units at Position
        ReplaceEach, // at each of Positions, Length units become Text
    };
    Kind What = Insert;
    qint64 Position = 0;
    qint64 Length = 0;
    QString Text;
    // Ascending and apart by at least Length, so that no two replaced ranges overlap.
    std::vector<qint64> Positions;

    friend bool operator==(const RecordedEdit&, const RecordedEdit&) = default;
};

// An edit as a flush hands it over: a long insertion as the buffer's own pieces, which no edit
// changes, so that the disk's thread encodes them and the window never copies them.
struct PendingEdit {
    RecordedEdit Edit; // without its text where Pieces holds it
    std::optional<TextSlice> Pieces;
};

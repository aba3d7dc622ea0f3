#pragma once

#include "files/DocumentResults.h"
#include "platform/Progress.h"
#include "text/TextBuffer.h"
#include "text/UndoHistory.h"

#include <QString>

#include <optional>

class Document;
class TextView;

// A file read again, put in place of the text it was loaded as.

// Turns the buffer's text into the text read as one change, keeping what the two share at the
// start and at the end, so that a file another program appended to costs the undo step only
// what it gained; what it loses goes to the step as the buffer's own pieces, what it gains as
// the pieces read, never copied, and where what differs is most of both, the text read goes in
// whole. Nothing when they are equal. For TextView::EditBuffer, which records it as one step.
std::optional<SliceChange> ReplaceDiffering(TextBuffer& buffer, TextBuffer read);

// The position at the column of the line, each kept within the text: where the caret stays
// after a reload, on its line while the line is still there.
qsizetype PositionOnLine(const TextBuffer& buffer, qsizetype line, qsizetype column);

// Reads the document's bound file again into the view (Document::Reload) as one step Undo
// reverts, the caret kept at its line and column where they are still there. progress hears
// the bytes read, and may stop the reload before the view is changed.
LoadResult ReloadIntoView(Document& document, TextView& view, const ProgressReport& progress = {});

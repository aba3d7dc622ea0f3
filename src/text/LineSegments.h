#pragma once

#include "text/TextBuffer.h"

#include <QtGlobal>

// A line longer than SegmentLength is shaped and wrapped in segments, so that only the part of
// a line of megabytes near the view is ever laid out. Each boundary lies within SegmentLength
// of the previous one, just after a blank where one is near, never inside a grapheme cluster;
// it is found from the text around it alone, so any segment can be reached in O(1).
namespace LineSegments {

constexpr qsizetype SegmentLength = 4096;

qsizetype Count(qsizetype lineLength);

// Offset, relative to the line, where segment `index` (0 <= index < Count) begins.
qsizetype Start(const TextBuffer& buffer, qsizetype lineStart, qsizetype lineLength,
                qsizetype index);

// The segment holding the column; the end of the line belongs to the last segment.
qsizetype Of(const TextBuffer& buffer, qsizetype lineStart, qsizetype lineLength, qsizetype column);

} // namespace LineSegments

#pragma once

#include "text/TextBuffer.h"

#include <QtGlobal>

// Stretches of a long line to sample how it wraps, found in O(1) anywhere in it (the rows shown
// are cut where the line's rows start, which needs the line laid out up to there: LineLayouts).
// Each boundary lies within SegmentLength of the previous one, just after a blank where one is
// near, never inside a grapheme cluster; it is found from the text around it alone.
namespace LineSegments {

constexpr qsizetype SegmentLength = 4096;

qsizetype Count(qsizetype lineLength);

// Offset, relative to the line, where segment `index` (0 <= index < Count) begins.
qsizetype Start(const TextBuffer& buffer, qsizetype lineStart, qsizetype lineLength,
                qsizetype index);

// The segment holding the column; the end of the line belongs to the last segment.
qsizetype Of(const TextBuffer& buffer, qsizetype lineStart, qsizetype lineLength, qsizetype column);

} // namespace LineSegments

#pragma once

#include <QStringView>
#include <QtGlobal>

// The memory a document costs to load, estimated from its shape. The figures are measured on
// the text area (bench/bench_loadcost.cpp prints them against this estimate); a change of the
// text area changes them here and nowhere else.

// What of a decoded text its cost depends on.
struct TextShape {
    qint64 Characters = 0;
    qint64 Lines = 1;       // line breaks ('\n' or U+2029) plus one
    qint64 LongestLine = 0; // in characters, without its line break
};

TextShape ShapeOf(QStringView text);

// Bytes of memory, at the peak, to read a file of this many bytes and decode it.
qint64 ReadCost(qint64 fileBytes);

// Bytes of memory, at the peak, for the text area to take a decoded text of this shape, as a
// whole text or as a paste, and show it: its copy of the characters, the undo history's, and
// the shaped glyphs of the longest segment of a line shown. The decoded text is not counted.
qint64 TextAreaCost(const TextShape& shape);

// Whether a cost fits in the memory available; a negative availability fits nothing.
bool FitsInMemory(qint64 costBytes, qint64 availableBytes);

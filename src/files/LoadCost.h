#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

// The memory a document costs to load or to paste, estimated before it is taken. The figures are
// measured on the text area (bench/bench_loadcost.cpp prints them against these estimates); a
// change of the text area changes them here and nowhere else.

// What of a decoded text its cost depends on.
struct TextShape {
    qint64 Characters = 0;
    qint64 Lines = 1;       // line breaks ('\n' or U+2029) plus one
    qint64 LongestLine = 0; // in characters, without its line break
};

TextShape ShapeOf(QStringView text);

// Bytes of memory, at the peak, to load a file of this many bytes whose first bytes are head
// (as many as the first read gives), and then to hold and show its text and undo a removal of
// all of it. The characters the file holds, and whether they are Latin-1, are judged from the
// head, as the encoding is.
qint64 LoadCost(qint64 fileBytes, QByteArrayView head);

// Throws the failure 7 (platform/Failure.h) when LoadCost does not fit in the memory available.
void CheckRoomToLoad(qint64 fileBytes, QByteArrayView head);

// Bytes of memory, at the peak, to read this many bytes whole before they are decoded, as a file
// that tells no length is read.
qint64 ReadCost(qint64 fileBytes);

// Bytes of memory, at the peak, for the text area to take a decoded text of this shape as a
// paste, and show it: its copy of the characters, the undo history's, and the shaped glyphs of
// the longest segment of a line shown. The decoded text is not counted.
qint64 TextAreaCost(const TextShape& shape);

// Whether a cost fits in the memory available; a negative availability fits nothing.
bool FitsInMemory(qint64 costBytes, qint64 availableBytes);

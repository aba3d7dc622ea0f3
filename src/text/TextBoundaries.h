#pragma once

#include "text/TextBuffer.h"

#include <QTextBoundaryFinder>

#include <utility>

// Clusters, words and sentences near a position are found in a window of its line, never in a
// copy of the whole line, which may be megabytes long.
namespace TextBoundaries {

// How far the window reaches on either side. A unit longer than this (a word of 1024 letters)
// is cut at the window's edge, which no reader meets in prose; the window is copied on every
// caret move that asks (a key, a click, a screen reader, the input method), so it stays a few
// kilobytes, and the surrounding text it gives an input method is far inside what D-Bus carries.
constexpr qsizetype Reach = 1024;

// [from, to) of the position's line within Reach of it, never splitting a surrogate pair.
std::pair<qsizetype, qsizetype> Window(const TextBuffer& buffer, qsizetype position);

// Whether a position that is a boundary starts the unit there, or only one that starts an item
// (the end of a word is then the end of the word before it, as a double click takes it).
enum class StartAt { AnyBoundary, StartOfItem };

// [start, end) of the unit of the kind that holds the position, within its window.
std::pair<qsizetype, qsizetype> UnitAround(const TextBuffer& buffer, qsizetype position,
                                           QTextBoundaryFinder::BoundaryType kind,
                                           StartAt startAt = StartAt::AnyBoundary);

// Where Delete ends: after the cluster at the position, or its line break.
qsizetype NextGrapheme(const TextBuffer& buffer, qsizetype position);
// Where Backspace ends: before the code point before the position, a whole surrogate pair.
qsizetype PreviousCodePoint(const TextBuffer& buffer, qsizetype position);
// The next word start forward, or the previous one backward, as Ctrl+arrow moves; a line's
// edge steps over its line break.
qsizetype WordNeighbour(const TextBuffer& buffer, qsizetype position, bool forward);

} // namespace TextBoundaries

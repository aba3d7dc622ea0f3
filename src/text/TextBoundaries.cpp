/*
 * Finds text boundaries by copying a bounded window of the position's line and running Qt's
 * boundary finder or text layout over the copy. Offsets found there are relative to the window, so
 * its start is added back to give buffer positions. Line breaks are stepped over separately,
 * without a window.
 */
#include "text/TextBoundaries.h"

#include <QTextLayout>

namespace TextBoundaries {

std::pair<qsizetype, qsizetype> Window(const TextBuffer& buffer, qsizetype position) {
    const auto [lineStart, lineEnd] = buffer.LineRange(position);
    qsizetype from = qMax(lineStart, position - Reach);
    qsizetype to = qMin(lineEnd, position + Reach);
    // An edge on a low surrogate moves out by one, so a pair stays whole and a side can reach 1025
    // units.
    if (from > lineStart && buffer.At(from).isLowSurrogate())
        --from;
    if (to < lineEnd && buffer.At(to).isLowSurrogate())
        ++to;
    return {from, to};
}

std::pair<qsizetype, qsizetype> UnitAround(const TextBuffer& buffer, qsizetype position,
                                           QTextBoundaryFinder::BoundaryType kind,
                                           StartAt startAt) {
    const auto [from, to] = Window(buffer, position);
    const QString text = buffer.Text(from, to - from);
    QTextBoundaryFinder finder(kind, text);
    const qsizetype local = position - from;
    finder.setPosition(local);
    const bool startsHere =
        finder.isAtBoundary() && (startAt == StartAt::AnyBoundary ||
                                  finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem);
    // With StartOfItem, a boundary that only ends a word looks further back: in "ab cd", position
    // 2 gives start 0, not 2.
    qsizetype start = startsHere ? local : finder.toPreviousBoundary();
    finder.setPosition(local);
    qsizetype end = finder.toNextBoundary();
    // The finder answers -1 when no boundary is left on that side, and the window's edge stands
    // in.
    if (start < 0)
        start = 0;
    if (end < 0)
        end = text.size();
    return {from + start, from + end};
}

qsizetype NextGrapheme(const TextBuffer& buffer, qsizetype position) {
    if (position >= buffer.Length())
        return buffer.Length();
    if (buffer.At(position) == u'\n')
        return position + 1;
    return UnitAround(buffer, position, QTextBoundaryFinder::Grapheme).second;
}

qsizetype PreviousCodePoint(const TextBuffer& buffer, qsizetype position) {
    // A low surrogate without its high half is stepped over alone.
    if (position >= 2 && buffer.At(position - 1).isLowSurrogate() &&
        buffer.At(position - 2).isHighSurrogate())
        return position - 2;
    return qMax<qsizetype>(0, position - 1);
}

qsizetype WordNeighbour(const TextBuffer& buffer, qsizetype position, bool forward) {
    const auto [lineStart, lineEnd] = buffer.LineRange(position);
    // No break follows the last line, so the buffer's length caps the step.
    if (forward && position == lineEnd)
        return qMin(buffer.Length(), position + 1);
    if (!forward && position == lineStart)
        return qMax<qsizetype>(0, position - 1);
    const auto [from, to] = Window(buffer, position);
    QTextLayout layout(buffer.Text(from, to - from));
    int at = int(position - from);
    at = forward ? layout.nextCursorPosition(at, QTextLayout::SkipWords)
                 : layout.previousCursorPosition(at, QTextLayout::SkipWords);
    return from + at;
}

} // namespace TextBoundaries

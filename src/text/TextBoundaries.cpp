#include "text/TextBoundaries.h"

namespace TextBoundaries {

std::pair<qsizetype, qsizetype> Window(const TextBuffer& buffer, qsizetype position) {
    const auto [lineStart, lineEnd] = buffer.LineRange(position);
    qsizetype from = qMax(lineStart, position - Reach);
    qsizetype to = qMin(lineEnd, position + Reach);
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
    qsizetype start = startsHere ? local : finder.toPreviousBoundary();
    finder.setPosition(local);
    qsizetype end = finder.toNextBoundary();
    if (start < 0)
        start = 0;
    if (end < 0)
        end = text.size();
    return {from + start, from + end};
}

} // namespace TextBoundaries

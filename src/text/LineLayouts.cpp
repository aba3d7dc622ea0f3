#include "text/LineLayouts.h"

#include "text/LineSegments.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextOption>

namespace {
// Rows of a few segments on either side of the view stay laid out for scrolling back.
constexpr qsizetype KeptSegments = 4;
constexpr qsizetype KeptLines = 64;
// Before much is laid out, the guess of wrapping weighs as much as this many characters.
constexpr double GuessWeight = 256;
// Samples spread over the text that outweigh everything else.
constexpr int MinimumSpreadSamples = 16;
} // namespace

void LineLayouts::Configure(const QFont& newFont, qreal newWidth, int newRowHeight) {
    font = newFont;
    width = qMax<qreal>(1, newWidth);
    rowHeight = qMax(1, newRowHeight);
    baseline = QFontMetrics(font).ascent();
    sampledCharacters = 0;
    sampledExtraRows = 0;
    ForgetSamples();
    Clear();
}

void LineLayouts::Clear() {
    pieces.clear();
}

const LineLayouts::Piece& LineLayouts::Get(const TextBuffer& buffer, qsizetype line,
                                           qsizetype segment) {
    auto& slot = pieces[Key(line, segment)];
    if (slot)
        return *slot;
    slot = std::make_unique<Piece>();
    LayOut(buffer, line, segment, *slot);
    ++layoutsMade;
    sampledCharacters += double(slot->Length) + 1;
    sampledExtraRows += slot->Rows - 1;
    return *slot;
}

void LineLayouts::Sample(const TextBuffer& buffer, qsizetype line, qsizetype segment) {
    const Piece* held = Find(line, segment);
    Piece laidOut;
    if (!held)
        LayOut(buffer, line, segment, laidOut);
    const Piece& piece = held ? *held : laidOut;
    // Samples are drawn by character, so their plain mean weighs each line by its length.
    spreadExtraRows += double(piece.Rows - 1) / double(piece.Length + 1);
    ++spreadSamples;
}

void LineLayouts::ForgetSamples() {
    spreadExtraRows = 0;
    spreadSamples = 0;
}

void LineLayouts::LayOut(const TextBuffer& buffer, qsizetype line, qsizetype segment,
                         Piece& piece) const {
    const qsizetype lineStart = buffer.LineStart(line);
    const qsizetype lineLength = buffer.LineLength(line);
    const qsizetype begin = LineSegments::Start(buffer, lineStart, lineLength, segment);
    const qsizetype end = segment + 1 < LineSegments::Count(lineLength)
                              ? LineSegments::Start(buffer, lineStart, lineLength, segment + 1)
                              : lineLength;
    piece.Start = lineStart + begin;
    piece.Length = end - begin;
    piece.Segments = LineSegments::Count(lineLength);

    const QString text = buffer.Text(piece.Start, piece.Length);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(8 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
    // A line that starts in a right-to-left script reads from the right edge.
    const bool rightToLeft = text.isRightToLeft();
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    piece.Layout.setText(text);
    piece.Layout.setFont(font);
    piece.Layout.setTextOption(option);
    piece.Layout.setCacheEnabled(true);
    if (preeditPosition >= piece.Start && preeditPosition <= piece.Start + piece.Length &&
        !preeditText.isEmpty()) {
        piece.Layout.setPreeditArea(int(preeditPosition - piece.Start), preeditText);
        piece.Layout.setFormats(preeditFormats);
    }
    piece.Layout.beginLayout();
    int rows = 0;
    for (QTextLine row = piece.Layout.createLine(); row.isValid();
         row = piece.Layout.createLine()) {
        row.setLineWidth(width);
        // A taller fallback font would push the baseline down and the row into the next one.
        row.setPosition(QPointF(0, rows * rowHeight + baseline - row.ascent()));
        ++rows;
    }
    piece.Layout.endLayout();
    piece.Rows = qMax(1, rows);
}

const LineLayouts::Piece* LineLayouts::Find(qsizetype line, qsizetype segment) const {
    const auto it = pieces.find(Key(line, segment));
    return it == pieces.end() ? nullptr : it->second.get();
}

const LineLayouts::Piece* LineLayouts::FindHolding(qsizetype line, qsizetype position) const {
    for (auto it = pieces.lower_bound(Key(line, 0)); it != pieces.end() && it->first.first == line;
         ++it)
        if (position >= it->second->Start && position <= it->second->Start + it->second->Length)
            return it->second.get();
    return nullptr;
}

qsizetype LineLayouts::SegmentCount(const TextBuffer& buffer, qsizetype line) const {
    // Walking rows asks this of every line it passes; the index would scan for two breaks.
    const auto held = pieces.lower_bound(Key(line, 0));
    if (held != pieces.end() && held->first.first == line)
        return held->second->Segments;
    return LineSegments::Count(buffer.LineLength(line));
}

double LineLayouts::WrapRowsPerCharacter() const {
    // Samples spread over the whole text know it better than the rows laid out near the view.
    if (spreadSamples >= MinimumSpreadSamples)
        return spreadExtraRows / spreadSamples;
    const qreal advance = qMax<qreal>(1, QFontMetricsF(font).averageCharWidth());
    const double guess = advance / width;
    return (sampledExtraRows + guess * GuessWeight) / (sampledCharacters + GuessWeight);
}

void LineLayouts::Edited(qsizetype first, qsizetype removedLines, qsizetype insertedLines,
                         qsizetype shift) {
    const qsizetype lineShift = insertedLines - removedLines;
    if (lineShift == 0) {
        // Lines replaced by as many keep the places of those after them: only their text moves.
        DropLine(first);
        for (auto it = pieces.lower_bound(Key(first + 1, 0)); it != pieces.end(); ++it)
            it->second->Start += shift;
        for (qsizetype line = first + 1; line <= first + removedLines; ++line)
            DropLine(line);
        return;
    }
    std::map<Key, std::unique_ptr<Piece>> kept;
    for (auto& [key, piece] : pieces) {
        if (key.first < first) {
            kept.emplace(key, std::move(piece));
        } else if (key.first > first + removedLines) {
            piece->Start += shift;
            kept.emplace(Key(key.first + lineShift, key.second), std::move(piece));
        }
    }
    pieces.swap(kept);
}

void LineLayouts::EditedWithin(qsizetype line, qsizetype column, qsizetype segments,
                               qsizetype shift) {
    // A segment's bounds are found from the text just before them: one whose end is found
    // before the change keeps its text and its bounds.
    for (auto it = pieces.lower_bound(Key(line, 0));
         it != pieces.end() && it->first.first == line;) {
        if ((it->first.second + 1) * LineSegments::SegmentLength < column) {
            it->second->Segments = segments;
            ++it;
        } else {
            it = pieces.erase(it);
        }
    }
    for (auto it = pieces.lower_bound(Key(line + 1, 0)); it != pieces.end(); ++it)
        it->second->Start += shift;
}

bool LineLayouts::MatchesText(const TextBuffer& buffer) const {
    for (const auto& [key, piece] : pieces) {
        const auto [line, segment] = key;
        if (line >= buffer.LineCount())
            return false;
        const qsizetype lineStart = buffer.LineStart(line);
        const qsizetype lineLength = buffer.LineLength(line);
        if (segment >= LineSegments::Count(lineLength))
            return false;
        const qsizetype begin = LineSegments::Start(buffer, lineStart, lineLength, segment);
        const qsizetype end = segment + 1 < LineSegments::Count(lineLength)
                                  ? LineSegments::Start(buffer, lineStart, lineLength, segment + 1)
                                  : lineLength;
        const bool preedit = piece->Layout.preeditAreaPosition() >= 0;
        if (piece->Start != lineStart + begin || piece->Length != end - begin ||
            piece->Segments != LineSegments::Count(lineLength) ||
            (!preedit && piece->Layout.text() != buffer.Text(piece->Start, piece->Length)))
            return false;
    }
    return true;
}

void LineLayouts::DropLine(qsizetype line) {
    pieces.erase(pieces.lower_bound(Key(line, 0)), pieces.lower_bound(Key(line + 1, 0)));
}

void LineLayouts::Trim(const RowRef& top, const RowRef& bottom) {
    for (auto it = pieces.begin(); it != pieces.end();) {
        const auto [line, segment] = it->first;
        bool keep = line >= top.Line - KeptLines && line <= bottom.Line + KeptLines;
        if (keep && line <= top.Line) {
            const qsizetype last = it->second->Segments - 1;
            const qsizetype from = line == top.Line ? top.Segment : last;
            keep = segment >= from - KeptSegments;
        }
        if (keep && line >= bottom.Line)
            keep = segment <= (line == bottom.Line ? bottom.Segment : 0) + KeptSegments;
        it = keep ? std::next(it) : pieces.erase(it);
    }
}

void LineLayouts::SetPreedit(const TextBuffer& buffer, qsizetype position, const QString& text,
                             const QList<QTextLayout::FormatRange>& formats) {
    if (preeditPosition >= 0)
        DropLine(buffer.LineOf(qMin(preeditPosition, buffer.Length())));
    preeditPosition = text.isEmpty() ? -1 : position;
    preeditText = text;
    preeditFormats = formats;
    if (preeditPosition >= 0)
        DropLine(buffer.LineOf(position));
}

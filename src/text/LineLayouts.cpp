#include "text/LineLayouts.h"

#include "text/LineSegments.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextOption>

#include <algorithm>

namespace {
// Rows of a few segments on either side of the view stay laid out for scrolling back.
constexpr qsizetype KeptSegments = 4;
constexpr qsizetype KeptLines = 64;
// Before much is laid out, the guess of wrapping weighs as much as this many characters.
constexpr double GuessWeight = 256;
// Samples spread over the text that outweigh everything else.
constexpr int MinimumSpreadSamples = 16;
// A cut from before an edit is taken up again only this far from the cut before it, or more.
constexpr qsizetype ShortestSegment = LineLayouts::SegmentLength / 4;
// A layout of a segment holding no complete row (thousands of stacked marks) shapes more text,
// up to this much; beyond it the row is cut where the text is.
constexpr qsizetype LongestReach = 16 * LineLayouts::SegmentLength;
// A last row shorter than this, which the end of the shaped text cuts, is no place for a cut:
// its first word may be cut too.
constexpr qsizetype ShortestTail = 8;
// A long line reads in the direction of its first strong character within this much of it.
constexpr qsizetype DirectionReach = 16 * LineLayouts::SegmentLength;

// Whether the first strong character outside isolates reads right to left, as
// QString::isRightToLeft decides; `decided` is where it stands, or the text's end.
bool FirstStrongIsRightToLeft(QStringView text, qsizetype& decided) {
    int isolates = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        const qsizetype at = i;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(text[i], text[i + 1]), ++i;
        switch (QChar::direction(c)) {
        case QChar::DirRLI:
        case QChar::DirLRI:
        case QChar::DirFSI:
            ++isolates;
            break;
        case QChar::DirPDI:
            isolates = qMax(0, isolates - 1);
            break;
        case QChar::DirL:
        case QChar::DirR:
        case QChar::DirAL:
            if (isolates == 0) {
                decided = at;
                return QChar::direction(c) != QChar::DirL;
            }
            break;
        default:
            break;
        }
    }
    decided = text.size();
    return false;
}

// Where the first word after `at` ends, or somewhere past `limit` when it goes on that far:
// an edit up to there may let the row before `at` take the word.
qsizetype WordEnd(const TextBuffer& buffer, qsizetype lineStart, qsizetype lineLength, qsizetype at,
                  qsizetype limit) {
    for (qsizetype reach = 64;; reach *= 4) {
        const qsizetype length = qMin(lineLength - at, reach);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, buffer.Text(lineStart + at, length));
        const qsizetype next = finder.toNextBoundary();
        const bool toLineEnd = at + length == lineLength;
        if (next > 0 && (next < length || toLineEnd))
            return at + next;
        if (toLineEnd || at + length > limit)
            return at + length;
    }
}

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
    ++rowChanges;
    pieces.clear();
    cuts.clear();
}

// Segments and their cuts ---------------------------------------------------------------

LineLayouts::LineCuts* LineLayouts::CutsOf(const TextBuffer& buffer, qsizetype line,
                                           qsizetype lineLength) {
    if (lineLength <= SegmentLength) {
        cuts.erase(line);
        return nullptr;
    }
    const auto [it, added] = cuts.try_emplace(line);
    if (added)
        ReadDirection(buffer, line, it->second);
    return &it->second;
}

std::pair<qsizetype, qsizetype> LineLayouts::Bounds(const LineCuts* record, size_t segment,
                                                    qsizetype lineLength) {
    if (!record)
        return {0, lineLength};
    const std::vector<Cut>& known = record->Cuts;
    return {known[segment].At, segment + 1 < known.size() ? known[segment + 1].At : lineLength};
}

bool LineLayouts::ReadDirection(const TextBuffer& buffer, qsizetype line, LineCuts& record) {
    // Mostly the first few characters decide; an isolate or a long run of digits needs more.
    const qsizetype lineStart = buffer.LineStart(line);
    const qsizetype reach = qMin(buffer.LineLength(line), DirectionReach);
    for (qsizetype read = 256;; read *= 16) {
        const qsizetype length = qMin(read, reach);
        const QString text = buffer.Text(lineStart, length);
        qsizetype decided = 0;
        const bool rightToLeft = FirstStrongIsRightToLeft(text, decided);
        // Half of a pair at the end decides nothing.
        const bool split = decided == length - 1 && text[decided].isHighSurrogate();
        if ((decided < length && !split) || length == reach) {
            const bool changed = rightToLeft != record.RightToLeft;
            record.RightToLeft = rightToLeft;
            record.DirectionAt = decided;
            return changed;
        }
    }
}

void LineLayouts::Settle(LineCuts& record, size_t from) {
    record.Settled = qMin(record.Settled, qMax<size_t>(1, from));
    while (record.Settled < record.Cuts.size() && record.Cuts[record.Settled].Linked)
        ++record.Settled;
}

qsizetype LineLayouts::SegmentOf(const TextBuffer& buffer, qsizetype line, qsizetype column,
                                 qsizetype lineLength) {
    LineCuts* record = CutsOf(buffer, line, lineLength);
    if (!record)
        return 0;
    for (;;) {
        const std::vector<Cut>& known = record->Cuts;
        const auto settled = known.begin() + qsizetype(record->Settled);
        const auto after =
            std::upper_bound(known.begin(), settled, column,
                             [](qsizetype at, const Cut& cut) { return at < cut.At; });
        const qsizetype index = (after - known.begin()) - 1;
        if (after != settled || (record->Complete && record->Settled == known.size()))
            return index;
        // The cut after the column's segment is still to be found or checked; the layout that
        // finds it is the one to show, when the column turns out to be in it.
        std::unique_ptr<SegmentLayout> piece = Advance(buffer, line, *record);
        const qsizetype begin = piece->Start - buffer.LineStart(line);
        if (piece->Last || column < begin + piece->Length) {
            pieces[Key(line, index)] = std::move(piece);
            return index;
        }
    }
}

qsizetype LineLayouts::SegmentCount(const TextBuffer& buffer, qsizetype line) {
    LineCuts* record = CutsOf(buffer, line, buffer.LineLength(line));
    if (!record)
        return 1;
    while (!record->Complete || record->Settled < record->Cuts.size())
        Advance(buffer, line, *record);
    return qsizetype(record->Cuts.size());
}

bool LineLayouts::CutsFound(const TextBuffer& buffer, qsizetype line) const {
    const auto found = cuts.find(line);
    if (found == cuts.end()) {
        // A line held laid out whole is short, which the buffer need not be asked.
        const SegmentLayout* held = Find(line, 0);
        return (held && held->Whole) || buffer.LineLength(line) <= SegmentLength;
    }
    return found->second.Complete && found->second.Settled == found->second.Cuts.size();
}

bool LineLayouts::FindCuts(const TextBuffer& buffer, qsizetype line, int milliseconds) {
    LineCuts* record = CutsOf(buffer, line, buffer.LineLength(line));
    QElapsedTimer spent;
    spent.start();
    while (record && (!record->Complete || record->Settled < record->Cuts.size())) {
        if (spent.elapsed() >= milliseconds)
            return true;
        Advance(buffer, line, *record);
    }
    return false;
}

std::unique_ptr<LineLayouts::SegmentLayout> LineLayouts::Advance(const TextBuffer& buffer,
                                                                 qsizetype line, LineCuts& record) {
    // The segment of the last settled cut finds or checks the cut after it.
    auto piece = std::make_unique<SegmentLayout>();
    LayOut(buffer, line, qsizetype(record.Settled) - 1, *piece, buffer.LineLength(line));
    return piece;
}

const LineLayouts::SegmentLayout& LineLayouts::Get(const TextBuffer& buffer, qsizetype line,
                                                   qsizetype segment) {
    if (const auto held = pieces.find(Key(line, segment)); held != pieces.end())
        return *held->second;
    const qsizetype lineLength = buffer.LineLength(line);
    if (LineCuts* record = CutsOf(buffer, line, lineLength)) {
        while (record->Settled <= size_t(segment) && record->Settled < record->Cuts.size())
            Advance(buffer, line, *record);
        segment = qMin(segment, qsizetype(record->Cuts.size()) - 1);
    } else {
        segment = 0;
    }
    auto& slot = pieces[Key(line, segment)];
    if (!slot) {
        auto piece = std::make_unique<SegmentLayout>();
        LayOut(buffer, line, segment, *piece, lineLength);
        slot = std::move(piece);
    }
    return *slot;
}

void LineLayouts::Shape(QTextLayout& layout, const QString& text, bool rightToLeft,
                        int preeditAt) const {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(8 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
    // A line that starts in a right-to-left script reads from the right edge.
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    layout.setText(text);
    layout.setFont(font);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    if (preeditAt >= 0) {
        layout.setPreeditArea(preeditAt, preeditText);
        layout.setFormats(preeditFormats);
    } else {
        layout.setPreeditArea(-1, QString());
        layout.clearFormats();
    }
    layout.beginLayout();
    int rows = 0;
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(width);
        // A taller fallback font would push the baseline down and the row into the next one.
        row.setPosition(QPointF(0, rows * rowHeight + baseline - row.ascent()));
        ++rows;
    }
    layout.endLayout();
}

void LineLayouts::LayOut(const TextBuffer& buffer, qsizetype line, qsizetype segment,
                         SegmentLayout& piece, qsizetype lineLength) {
    ++layoutsMade;
    const qsizetype lineStart = buffer.LineStart(line);
    LineCuts* record = CutsOf(buffer, line, lineLength);
    const qsizetype begin = Bounds(record, size_t(segment), lineLength).first;
    piece.Start = lineStart + begin;
    piece.Whole = !record;
    QString text;
    bool rightToLeft = false;
    if (!record) {
        text = buffer.Text(lineStart, lineLength);
        qsizetype decided = 0;
        rightToLeft = FirstStrongIsRightToLeft(text, decided);
        Shape(piece.Layout, text, rightToLeft, -1);
        piece.Rows = qMax(1, piece.Layout.lineCount());
    } else {
        rightToLeft = record->RightToLeft;
        for (qsizetype reach = SegmentLength;; reach *= 2) {
            const qsizetype end = qMin(lineLength, begin + reach);
            text = buffer.Text(piece.Start, end - begin);
            Shape(piece.Layout, text, rightToLeft, -1);
            if (end == lineLength) {
                DropLine(line, segment + 1);
                record->Cuts.resize(size_t(segment) + 1);
                record->Complete = true;
                Settle(*record, size_t(segment) + 1);
                piece.Rows = qMax(1, piece.Layout.lineCount());
                break;
            }
            const int rows =
                CutAfter(*record, line, segment, piece, end - begin, 2 * reach > LongestReach);
            if (rows > 0) {
                piece.Rows = rows;
                break;
            }
        }
    }
    // The segment ends where the cuts now say.
    const qsizetype end = Bounds(record, size_t(segment), lineLength).second;
    piece.Length = end - begin;
    piece.Last = end == lineLength;
    // What is being composed reflows the segment; the cuts stay where the text has them.
    const qsizetype composing = preeditPosition - piece.Start;
    if (preeditPosition >= 0 && !preeditText.isEmpty() && composing >= 0 &&
        (composing < piece.Length || (piece.Last && composing == piece.Length))) {
        Shape(piece.Layout, piece.Layout.text(), rightToLeft, int(composing));
        int rows = 1;
        while (rows < piece.Layout.lineCount() &&
               (piece.Last ||
                piece.Layout.lineAt(rows).textStart() < piece.Length + preeditText.size()))
            ++rows;
        piece.Rows = rows;
    }
    sampledCharacters += double(piece.Length) + 1;
    sampledExtraRows += piece.Rows - 1;
}

int LineLayouts::CutAfter(LineCuts& record, qsizetype line, qsizetype segment, SegmentLayout& piece,
                          qsizetype textLength, bool lastTry) {
    std::vector<Cut>& known = record.Cuts;
    const size_t next = size_t(segment) + 1;
    const qsizetype begin = known[size_t(segment)].At;
    const QTextLayout& layout = piece.Layout;
    const int rows = layout.lineCount();
    // A cut found before: kept where a row of this layout starts there.
    if (next < known.size()) {
        Cut& cut = known[next];
        const qsizetype local = cut.At - begin;
        if (local > 0 && local < textLength && (cut.Linked || local >= ShortestSegment)) {
            const QTextLine row = layout.lineForTextPosition(int(local));
            if (row.isValid() && row.lineNumber() > 0 && row.textStart() == local) {
                cut.Linked = true;
                Settle(record, next);
                return row.lineNumber();
            }
        }
        if (cut.Linked && local >= textLength && !lastTry)
            return 0; // further than this layout reaches
    }
    // A new cut, where the last row starts: the end of the shaped text may have cut that row
    // short, but the rows before it end as they would with all of the line after them.
    int kept = rows - 1;
    if (kept >= 2 && textLength - layout.lineAt(kept).textStart() < ShortestTail)
        --kept;
    qsizetype local = 0;
    if (kept >= 1) {
        local = layout.lineAt(kept).textStart();
    } else if (!lastTry) {
        return 0;
    } else {
        // One row of more than the longest reach: it is cut where the shaped text ends.
        local = textLength;
        if (!layout.isValidCursorPosition(int(local)))
            local = layout.previousCursorPosition(int(local));
        if (local <= 0)
            local = textLength;
        Shape(piece.Layout, piece.Layout.text().left(local), record.RightToLeft, -1);
        kept = qMax(1, piece.Layout.lineCount());
    }
    const qsizetype at = begin + local;
    // The cuts it replaces: those found from other rows, up to a short segment beyond it.
    auto end = known.begin() + qsizetype(next);
    while (end != known.end() && end->At <= at + ShortestSegment)
        ++end;
    known.erase(known.begin() + qsizetype(next), end);
    known.insert(known.begin() + qsizetype(next), Cut{at, true});
    if (next + 1 < known.size())
        known[next + 1].Linked = false;
    else
        record.Complete = false;
    record.Settled = qMin(record.Settled, next);
    Settle(record, next);
    // The layouts of later segments started where a cut no longer is.
    DropLine(line, qsizetype(next));
    return kept;
}

// Lookups ---------------------------------------------------------------------------------

void LineLayouts::Sample(const TextBuffer& buffer, qsizetype line, qsizetype column) {
    // The stretch LineSegments cuts around the column, found in constant time: wrapping is
    // measured, not shown, so it need not start where a row does.
    const qsizetype lineStart = buffer.LineStart(line);
    const qsizetype lineLength = buffer.LineLength(line);
    const qsizetype index = LineSegments::Of(buffer, lineStart, lineLength, column);
    const qsizetype begin = LineSegments::Start(buffer, lineStart, lineLength, index);
    const qsizetype end = index + 1 < LineSegments::Count(lineLength)
                              ? LineSegments::Start(buffer, lineStart, lineLength, index + 1)
                              : lineLength;
    const QString text = buffer.Text(lineStart + begin, end - begin);
    QTextLayout layout;
    qsizetype decided = 0;
    Shape(layout, text, FirstStrongIsRightToLeft(text, decided), -1);
    const int rows = qMax(1, layout.lineCount());
    // Samples are drawn by character, so their plain mean weighs each line by its length.
    spreadExtraRows += double(rows - 1) / double(text.size() + 1);
    ++spreadSamples;
}

void LineLayouts::ForgetSamples() {
    spreadExtraRows = 0;
    spreadSamples = 0;
}

const LineLayouts::SegmentLayout* LineLayouts::Find(qsizetype line, qsizetype segment) const {
    const auto it = pieces.find(Key(line, segment));
    return it == pieces.end() ? nullptr : it->second.get();
}

const LineLayouts::SegmentLayout* LineLayouts::FindHolding(qsizetype line,
                                                           qsizetype position) const {
    for (auto it = pieces.lower_bound(Key(line, 0)); it != pieces.end() && it->first.first == line;
         ++it)
        if (position >= it->second->Start && position <= it->second->Start + it->second->Length)
            return it->second.get();
    return nullptr;
}

double LineLayouts::WrapRowsPerCharacter() const {
    // Samples spread over the whole text know it better than the rows laid out near the view.
    if (spreadSamples >= MinimumSpreadSamples)
        return spreadExtraRows / spreadSamples;
    const qreal advance = qMax<qreal>(1, QFontMetricsF(font).averageCharWidth());
    const double guess = advance / width;
    return (sampledExtraRows + guess * GuessWeight) / (sampledCharacters + GuessWeight);
}

// Edits -----------------------------------------------------------------------------------

void LineLayouts::Edited(const TextBuffer& buffer, qsizetype first, qsizetype column,
                         qsizetype removedLines, qsizetype insertedLines, qsizetype removed,
                         qsizetype inserted) {
    ++rowChanges;
    const qsizetype lineShift = insertedLines - removedLines;
    const qsizetype shift = inserted - removed;
    const bool withinLine = removedLines == 0 && insertedLines == 0;
    // The first line keeps its segments up to the one the change starts in, or the one before
    // when the change may let that one's last row take a word back.
    DropLine(first, EditCuts(buffer, first, column, removed, inserted, withinLine));
    if (lineShift == 0) {
        // Lines replaced by as many keep the places of those after them: only their text moves.
        pieces.erase(pieces.lower_bound(Key(first + 1, 0)),
                     pieces.lower_bound(Key(first + removedLines + 1, 0)));
        cuts.erase(cuts.lower_bound(first + 1), cuts.lower_bound(first + removedLines + 1));
        for (auto it = pieces.lower_bound(Key(first + 1, 0)); it != pieces.end(); ++it)
            it->second->Start += shift;
        return;
    }
    std::map<Key, std::unique_ptr<SegmentLayout>> keptPieces;
    for (auto& [key, piece] : pieces) {
        if (key.first <= first) {
            keptPieces.emplace(key, std::move(piece));
        } else if (key.first > first + removedLines) {
            piece->Start += shift;
            keptPieces.emplace(Key(key.first + lineShift, key.second), std::move(piece));
        }
    }
    pieces.swap(keptPieces);
    std::map<qsizetype, LineCuts> keptCuts;
    for (auto& [line, record] : cuts) {
        if (line <= first)
            keptCuts.emplace(line, std::move(record));
        else if (line > first + removedLines)
            keptCuts.emplace(line + lineShift, std::move(record));
    }
    cuts.swap(keptCuts);
}

qsizetype LineLayouts::EditCuts(const TextBuffer& buffer, qsizetype line, qsizetype column,
                                qsizetype removed, qsizetype inserted, bool withinLine) {
    const auto found = cuts.find(line);
    if (found == cuts.end())
        return 0;
    const qsizetype lineStart = buffer.LineStart(line);
    const qsizetype lineLength = buffer.LineLength(line);
    LineCuts& record = found->second;
    std::vector<Cut>& known = record.Cuts;
    if (lineLength <= SegmentLength) {
        cuts.erase(found);
        return 0;
    }
    // The text from the character that set the line's direction on may set another.
    if (column <= record.DirectionAt && ReadDirection(buffer, line, record)) {
        const LineCuts read = record;
        record = LineCuts();
        record.RightToLeft = read.RightToLeft;
        record.DirectionAt = read.DirectionAt;
        return 0;
    }
    const auto after = std::upper_bound(known.begin(), known.end(), column,
                                        [](qsizetype at, const Cut& cut) { return at < cut.At; });
    const size_t segment = size_t(after - known.begin()) - 1;
    if (!withinLine) {
        // The line ends differently from the change on.
        known.resize(segment + 1);
        record.Complete = false;
    } else {
        // Cuts inside the removed text go; those after it move with the text.
        const qsizetype end = column + removed;
        auto kept = after;
        while (kept != known.end() && kept->At < end)
            ++kept;
        known.erase(after, kept);
        for (auto it = known.begin() + qsizetype(segment) + 1; it != known.end(); ++it)
            it->At += inserted - removed;
        // A segment the edit emptied goes with its text.
        while (segment + 1 < known.size() && known[segment + 1].At <= known[segment].At)
            known.erase(known.begin() + qsizetype(segment) + 1);
        if (segment + 1 < known.size())
            known[segment + 1].Linked = false;
        else
            record.Complete = false;
    }
    // The row before a cut may take back the first word after it, when the change reaches it.
    size_t from = segment;
    for (size_t index = segment; index >= 1; --index) {
        if (column > WordEnd(buffer, lineStart, lineLength, known[index].At, column))
            break;
        known[index].Linked = false;
        from = index - 1;
    }
    record.Settled = qMin(record.Settled, known.size());
    Settle(record, from + 1);
    return qsizetype(from);
}

void LineLayouts::DropLine(qsizetype line, qsizetype fromSegment) {
    pieces.erase(pieces.lower_bound(Key(line, fromSegment)), pieces.lower_bound(Key(line + 1, 0)));
}

void LineLayouts::Trim(const RowRef& top, const RowRef& bottom) {
    for (auto it = pieces.begin(); it != pieces.end();) {
        const auto [line, segment] = it->first;
        bool keep = line >= top.Line - KeptLines && line <= bottom.Line + KeptLines;
        if (keep && line <= top.Line) {
            const auto known = cuts.find(line);
            const qsizetype last =
                known == cuts.end() ? 0 : qsizetype(known->second.Cuts.size()) - 1;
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
    ++rowChanges;
    if (preeditPosition >= 0)
        DropLine(buffer.LineOf(qMin(preeditPosition, buffer.Length())));
    preeditPosition = text.isEmpty() ? -1 : position;
    preeditText = text;
    preeditFormats = formats;
    if (preeditPosition >= 0)
        DropLine(buffer.LineOf(position));
}

// Checks ----------------------------------------------------------------------------------

bool LineLayouts::MatchesText(const TextBuffer& buffer) const {
    qsizetype checkedLine = -1;
    for (const auto& [key, piece] : pieces) {
        const auto [line, segment] = key;
        if (line >= buffer.LineCount())
            return false;
        const qsizetype lineStart = buffer.LineStart(line);
        const qsizetype lineLength = buffer.LineLength(line);
        const auto record = cuts.find(line);
        if (lineLength <= SegmentLength) {
            if (record != cuts.end() || segment != 0 || !piece->Whole)
                return false;
        } else {
            if (record == cuts.end() || piece->Whole)
                return false;
            const LineCuts& known = record->second;
            const size_t index = size_t(segment);
            // A held segment starts at a settled cut, and ends at the next or the line's end.
            if (index >= known.Settled)
                return false;
            if (piece->Last != (index + 1 == known.Cuts.size()) ||
                (piece->Last && !known.Complete) || (!piece->Last && index + 1 >= known.Settled))
                return false;
        }
        const auto [begin, end] =
            Bounds(record == cuts.end() ? nullptr : &record->second, size_t(segment), lineLength);
        // Beyond its own rows, a layout may go on with the old text of the next segment.
        const bool preedit = piece->Layout.preeditAreaPosition() >= 0;
        if (piece->Start != lineStart + begin || piece->Length != end - begin ||
            piece->Last != (end == lineLength) ||
            (!preedit &&
             piece->Layout.text().left(piece->Length) != buffer.Text(piece->Start, piece->Length)))
            return false;
        if (!preedit && !piece->Whole && lineLength <= CheckedLength && line != checkedLine) {
            if (!MatchesWhole(buffer, line))
                return false;
            checkedLine = line;
        }
    }
    return true;
}

bool LineLayouts::MatchesWhole(const TextBuffer& buffer, qsizetype line) const {
    const qsizetype lineStart = buffer.LineStart(line);
    const QString text = buffer.Text(lineStart, buffer.LineLength(line));
    QTextLayout whole;
    qsizetype decided = 0;
    Shape(whole, text, FirstStrongIsRightToLeft(text, decided), -1);
    QList<qsizetype> starts;
    for (int row = 0; row < whole.lineCount(); ++row)
        starts.append(lineStart + whole.lineAt(row).textStart());
    for (auto it = pieces.lower_bound(Key(line, 0)); it != pieces.end() && it->first.first == line;
         ++it) {
        const SegmentLayout& piece = *it->second;
        const qsizetype first = starts.indexOf(piece.Start);
        if (first < 0 || first + piece.Rows > starts.size())
            return false;
        for (int row = 0; row < piece.Rows; ++row)
            if (piece.Start + piece.Layout.lineAt(row).textStart() != starts[first + row])
                return false;
        if (!piece.Last && starts.value(first + piece.Rows) != piece.Start + piece.Length)
            return false;
    }
    return true;
}

/*
 * Keeps a top row and walks the wrapped rows of a text from it, asking the layouts for a segment
 * as a walk reaches it. Next and Previous are the single steps that scrolling, the list of known
 * rows and the search for a row are built on. KnowRows lengthens that list on demand, and where it
 * refuses, its callers walk for themselves. Around an edit, ShownFrom has to be read before the
 * layouts take in the change, and Edited called after. The scroll bar works from one rate of extra
 * rows per character, which Estimate applies and JumpTo applies in reverse.
 */
#include "text/ViewRows.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <limits>

ViewRows::ViewRows(const TextBuffer& buffer, LineLayouts& layouts)
    : buffer(buffer), layouts(layouts) {}

const LineLayouts::SegmentLayout& ViewRows::LayoutOf(const RowRef& row) {
    return layouts.Get(buffer, row.Line, row.Segment);
}

QTextLine ViewRows::TextLineOf(const RowRef& row) {
    return LayoutOf(row).Layout.lineAt(row.Row);
}

RowRef ViewRows::RowOf(qsizetype position) {
    position = qBound<qsizetype>(0, position, buffer.Length());
    RowRef row;
    const TextBuffer::LineSpan span = buffer.LineAround(position);
    row.Line = span.Line;
    row.Segment = layouts.SegmentOf(buffer, row.Line, position - span.Start, span.End - span.Start);
    const LineLayouts::SegmentLayout& segment = LayoutOf(row);
    const QTextLine line = segment.Layout.lineForTextPosition(int(position - segment.Start));
    // Where the layout has no line for the position, the last row of the segment stands in, so the
    // row returned can be looked up.
    row.Row = line.isValid() ? line.lineNumber() : segment.Rows - 1;
    return row;
}

bool ViewRows::Next(RowRef& row) {
    ++steps;
    const LineLayouts::SegmentLayout& segment = LayoutOf(row);
    if (row.Row + 1 < segment.Rows) {
        ++row.Row;
    } else if (!segment.Last) {
        row = RowRef{row.Line, row.Segment + 1, 0};
    } else if (row.Line + 1 < buffer.LineCount()) {
        row = RowRef{row.Line + 1, 0, 0};
    } else {
        return false;
    }
    return true;
}

bool ViewRows::Previous(RowRef& row) {
    ++steps;
    if (row.Row > 0) {
        --row.Row;
        return true;
    }
    if (row.Segment > 0) {
        row = RowRef{row.Line, row.Segment - 1, 0};
    } else if (row.Line > 0) {
        row = RowRef{row.Line - 1, layouts.SegmentCount(buffer, row.Line - 1) - 1, 0};
    } else {
        return false;
    }
    // How many rows the segment above has is known only once it is laid out, so the step lands on
    // its row 0 first and then moves to its last row.
    row.Row = LayoutOf(row).Rows - 1;
    return true;
}

bool ViewRows::Wraps(const LineLayouts::SegmentLayout& segment, int row) {
    return row + 1 < segment.Rows || !segment.Last;
}

bool ViewRows::KnowRows(int count) {
    // The list holds only for the change count it was walked at. Any other count throws it away.
    if (knownRowChanges != layouts.RowChanges()) {
        known.clear();
        knownToEnd = false;
        knownRowChanges = layouts.RowChanges();
    }
    if (known.empty() || known.front() != top) {
        // Scrolled down within the rows known, they are still known from the new top.
        const auto from = std::lower_bound(known.begin(), known.end(), top);
        // With rows 5 to 8 known and the top moved to 7, rows 5 and 6 are dropped. A top above 5
        // or below 8 matches no entry, so the list starts afresh.
        if (from == known.end() || *from != top) {
            known.clear();
            knownToEnd = false;
        } else {
            // Dropping rows at the front leaves the last one in place, so knownToEnd still holds.
            known.erase(known.begin(), from);
        }
    }
    if (known.empty()) {
        if (!LayoutOf(top).Whole)
            return false;
        known.push_back(top);
    }
    // The walk goes on from the last row known, so a longer request pays only for the rows it
    // adds. Rows gathered before a refusal stay in the list.
    while (qsizetype(known.size()) < count && !knownToEnd) {
        RowRef next = known.back();
        if (!Next(next))
            knownToEnd = true;
        else if (!LayoutOf(next).Whole)
            return false;
        else
            known.push_back(next);
    }
    return true;
}

int ViewRows::FromTop(const RowRef& row, int limit) {
    if (row < top)
        return -1;
    // Being within limit rows takes limit + 1 entries, the top itself being 0: for a limit of 2,
    // rows 0, 1 and 2. The list may already be longer than asked, hence the second test against
    // limit.
    if (KnowRows(limit + 1)) {
        const auto at = std::lower_bound(known.begin(), known.end(), row);
        const qsizetype rows = at - known.begin();
        return at != known.end() && *at == row && rows <= limit ? int(rows) : -1;
    }
    RowRef at = top;
    for (int count = 0; count <= limit; ++count) {
        if (at == row)
            return count;
        if (!Next(at))
            return -1;
    }
    return -1;
}

qsizetype ViewRows::TopPosition() {
    return LayoutOf(top).Start + TextLineOf(top).textStart();
}

qsizetype ViewRows::HeldTopPosition() const {
    const LineLayouts::SegmentLayout* segment = layouts.Find(top.Line, top.Segment);
    // This reads only what is already held. If the segment is missing or has too few rows, the
    // start of the top line is the nearest answer.
    if (segment && top.Row < segment->Rows)
        return segment->Start + segment->Layout.lineAt(top.Row).textStart();
    return buffer.LineStart(top.Line);
}

void ViewRows::Scroll(int rows, int visible) {
    for (; rows > 0 && Next(top); --rows) {
    }
    for (; rows < 0 && Previous(top); ++rows) {
    }
    KeepEndInView(visible);
}

void ViewRows::KeepEndInView(int visible) {
    RowRef at = top;
    int below = 0;
    if (KnowRows(visible))
        below = int(known.size()) - 1;
    else
        while (below < visible - 1 && Next(at))
            ++below;
    // With 10 rows visible and 3 below the top, 6 are missing and the top goes up by as many, or
    // as far as the text's start. A list longer than the view makes this negative, and nothing
    // moves.
    for (int missing = visible - 1 - below; missing > 0 && Previous(top); --missing) {
    }
}

bool ViewRows::BringIntoView(const RowRef& row, int visible) {
    const RowRef before = top;
    if (row < top) {
        top = row;
    } else if (FromTop(row, visible - 1) < 0) {
        top = row;
        // A row below the view becomes its bottom row: with 5 visible, the top ends 4 rows above
        // it.
        for (int i = 1; i < visible && Previous(top); ++i) {
        }
    }
    return top != before;
}

qsizetype ViewRows::ShownFrom(const BufferEdit& change) const {
    // A top row below the first changed line is moved by whole lines in Edited, which then does
    // not read this position. It gets one past the text's end.
    return top.Line > change.FirstLine ? buffer.Length() + 1 : HeldTopPosition();
}

void ViewRows::Edited(const BufferEdit& change, qsizetype shownFrom) {
    const qsizetype first = change.FirstLine;
    // The rows known above the changed line stay, when the layouts took in this change alone.
    if (knownRowChanges + 1 == layouts.RowChanges()) {
        // The list is sorted, so this cuts from the first known row of the changed line on. The
        // end of the text may be among the rows cut, so it has to be found again.
        known.erase(std::lower_bound(known.begin(), known.end(), RowRef{first, 0, 0}), known.end());
        knownToEnd = false;
        knownRowChanges = layouts.RowChanges();
    }
    if (top.Line > first + change.RemovedLines) {
        top.Line += change.InsertedLines - change.RemovedLines;
    } else if (top.Line > first) {
        top = RowRef{first, 0, 0};
    } else if (top.Line == first) {
        // The rows of the changed line may have moved: the top row is the one its text is in.
        top = RowOf(change.Moved(shownFrom));
    }
    top.Row = qMin(top.Row, LayoutOf(top).Rows - 1);
}

void ViewRows::Reset() {
    top = RowRef();
    scrollRate = -1;
}

double ViewRows::EstimatedRowsBefore(qsizetype position) const {
    return EstimatedRowsBefore(buffer.LineOf(position), position);
}

double ViewRows::EstimatedRowsBefore(qsizetype line, qsizetype position) const {
    // Every line takes a row, and wrapping adds rows in proportion to its characters.
    return double(line) + double(position - line) * scrollRate;
}

ViewRows::ScrollRange ViewRows::Estimate(int visible, bool held) {
    const bool atStart = top == RowRef();
    RowRef probe = top;
    int below = 0;
    if (KnowRows(visible + 1))
        below = int(known.size()) - 1;
    else
        while (below < visible && Next(probe))
            ++below;
    // The count is of rows after the top one. With 20 visible, 19 of them fit, so a twentieth
    // means that a row is still out of sight.
    const bool endShown = below < visible;
    // Measured only with the first row at the top, or the last in view: elsewhere the thumb
    // stays still while the text does.
    if (scrollRate < 0 || ((atStart || endShown) && !held))
        scrollRate = layouts.WrapRowsPerCharacter();
    const double total = EstimatedRowsBefore(buffer.Length()) + 1;
    const double maximum = qMax(0.0, total - visible);
    // At either end the estimate must agree with what is shown.
    const double value = atStart ? 0 : EstimatedRowsBefore(top.Line, LayoutOf(top).Start) + top.Row;
    const int limit = std::numeric_limits<int>::max() / 2;
    // With the last row in view the maximum equals the value, which puts the thumb at the bottom.
    // Otherwise at least one step stays below it: a total of 100 with 20 visible gives 80, but a
    // value of 85 raises that to 86. The cap comes before the cast, as a double too large for int
    // has no defined conversion.
    return {int(qMin<double>(limit, endShown ? value : qMax(maximum, value + 1))),
            int(qMin<double>(limit, value))};
}

void ViewRows::JumpTo(int value) {
    qsizetype low = 0;
    qsizetype high = buffer.LineCount() - 1;
    while (low < high) {
        // Finds the last line that starts at or before the value. Rounding up matters: with low 4
        // and high 5 the middle is 5, whereas rounding down would give 4 again and never end.
        const qsizetype middle = (low + high + 1) / 2;
        if (EstimatedRowsBefore(buffer.LineStart(middle)) <= value)
            low = middle;
        else
            high = middle - 1;
    }
    const qsizetype lineStart = buffer.LineStart(low);
    const double rest = value - EstimatedRowsBefore(lineStart);
    // The rows left over are turned back into characters: 3 rows at a rate of 0.02 are 150
    // characters. Without a positive rate there is nothing to divide by, and the start of the line
    // is taken.
    const qsizetype column = qBound<qsizetype>(0, qsizetype(scrollRate > 0 ? rest / scrollRate : 0),
                                               buffer.LineLength(low));
    top = RowOf(lineStart + column);
    // The jump ends on the first row of the segment found, not on the row of the column itself.
    top.Row = 0;
}

bool ViewRows::StartSampling() {
    layouts.ForgetSamples();
    return !buffer.IsEmpty();
}

bool ViewRows::SampleSome() {
    // At places spread evenly over the text by character.
    constexpr int Samples = 256;
    constexpr double Golden = 0.6180339887498949;
    QElapsedTimer slice;
    slice.start();
    while (layouts.Samples() < Samples && slice.elapsed() < 4) {
        // The sample's number picks its place, so the next slice goes on where this one stopped.
        // In a text of 1000 characters the first four fall at 0, 618, 236 and 854: stopping early
        // still leaves them spread out.
        const double spread = std::fmod(layouts.Samples() * Golden, 1.0);
        const qsizetype at = qsizetype(spread * double(buffer.Length()));
        const qsizetype line = buffer.LineOf(at);
        layouts.Sample(buffer, line, at - buffer.LineStart(line));
    }
    return layouts.Samples() < Samples;
}

bool ViewRows::RowsFound(qsizetype position) const {
    return layouts.CutsFound(buffer, top.Line) &&
           layouts.CutsFound(buffer, buffer.LineOf(position));
}

bool ViewRows::FindSomeRows(qsizetype position) {
    // A slice at a time, so that a key pressed meanwhile waits no longer than that.
    constexpr int Slice = 4;
    // The line of the position gets its turn once the top line has nothing left to find. The call
    // that finishes the top line therefore goes straight on with a slice for the other.
    return layouts.FindCuts(buffer, top.Line, Slice) ||
           layouts.FindCuts(buffer, buffer.LineOf(position), Slice);
}

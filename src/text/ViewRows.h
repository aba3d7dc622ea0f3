#pragma once

#include "text/EditSession.h"
#include "text/LineLayouts.h"
#include "text/TextBuffer.h"

#include <QTextLine>

#include <vector>

// The rows of a text as a view shows them: which row is at the top, walking from row to row
// through the laid-out segments of the lines, and the estimate of how many rows the whole text
// wraps into that a scroll bar counts with. It lays out only the segments it walks; work that
// can wait for idle time (sampling the wrapping, finding the rows of a long line) is done a
// slice at a time, when the caller asks. Counts of rows shown are the caller's to give.
class ViewRows {
public:
    // Both must outlive the rows; the layouts are kept for the buffer's present text.
    ViewRows(const TextBuffer& buffer, LineLayouts& layouts);

    // The laid-out segment a row is in, and its row of the layout.
    const LineLayouts::SegmentLayout& LayoutOf(const RowRef& row);
    QTextLine TextLineOf(const RowRef& row);
    // The row that holds the position; the end of a wrapped row belongs to the next one.
    RowRef RowOf(qsizetype position);
    // Steps the row on to the next or the previous row of the text; false at either end.
    bool Next(RowRef& row);
    bool Previous(RowRef& row);
    // How many steps Next and Previous have taken, for the tests of what an edit walks.
    qsizetype Steps() const { return steps; }
    // Whether the line goes on in a row after this one.
    static bool Wraps(const LineLayouts::SegmentLayout& segment, int row);

    RowRef Top() const { return top; }
    void SetTop(RowRef row) { top = row; }
    // Rows from the top row down to `row`, or -1 when it is not within `limit` rows of it.
    int FromTop(const RowRef& row, int limit);
    // The rows from the top row down, at least `count` of them or all there are; null where a
    // row of a long line is among them. Valid until the next change or scroll.
    const std::vector<RowRef>* RowsFromTop(int count) { return KnowRows(count) ? &known : nullptr; }
    // Where the top row starts.
    qsizetype TopPosition();
    // The same from the layouts held, without laying anything out (as it was before an edit).
    qsizetype HeldTopPosition() const;
    // Scrolls the top row by rows down (or up, when negative), within `visible` rows of the end.
    void Scroll(int rows, int visible);
    // Past the end there is nothing to show: the last row stays at the bottom of `visible`.
    void KeepEndInView(int visible);
    // Scrolls as little as puts the row within the `visible` rows from the top; whether it did.
    bool BringIntoView(const RowRef& row, int visible);

    // Where the top row's text started before the change, read before the layouts take it in.
    qsizetype ShownFrom(const BufferEdit& change) const;
    // After the layouts took in the change: the top row is the one that shows what it showed.
    void Edited(const BufferEdit& change, qsizetype shownFrom);
    // The text was replaced, or it wraps anew: the top row goes to the start, and the estimate
    // is made again.
    void Reset();
    void ForgetEstimate() { scrollRate = -1; }

    // The scroll bar's range and value for the present top row, `visible` rows shown. The
    // estimate takes up what was measured only where that moves no thumb (not while `held`).
    struct ScrollRange {
        int Maximum = 0;
        int Value = 0;
    };
    ScrollRange Estimate(int visible, bool held);
    // The top row for a scroll bar value far from the present one, by the estimate.
    void JumpTo(int value);

    // Idle work, a slice of a few milliseconds at a time. Sampling measures how the text wraps
    // at places spread over it, for the estimate; StartSampling forgets the samples taken and
    // says whether there is anything to sample, SampleSome whether more is wanted.
    bool StartSampling();
    bool SampleSome();
    // Whether the rows of the top line and of the line holding the position are all found, so
    // that a jump along them is quick; FindSomeRows finds more and says whether more are left.
    bool RowsFound(qsizetype position) const;
    bool FindSomeRows(qsizetype position);

private:
    double EstimatedRowsBefore(qsizetype position) const;
    double EstimatedRowsBefore(qsizetype line, qsizetype position) const;
    // Knows the rows from the top down to `count` of them, or to the text's end; false when a
    // row of a long line is among them, whose rows are walked each time instead.
    bool KnowRows(int count);

    const TextBuffer& buffer;
    LineLayouts& layouts;
    RowRef top;
    double scrollRate = -1; // rows per character the scroll bar counts with; -1: not yet
    qsizetype steps = 0;
    // The rows from the top down as far as they were walked, all of lines laid out whole, kept
    // while the top row stays and no change reaches them: placing the caret, the repaint and the
    // scroll bar then find a row on screen without walking to it.
    std::vector<RowRef> known;
    bool knownToEnd = false;
    quint64 knownRowChanges = 0; // the layouts' RowChanges() the rows were walked at
};

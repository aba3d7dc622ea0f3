#pragma once

#include "text/TextBuffer.h"

#include <QFont>
#include <QList>
#include <QTextLayout>

#include <map>
#include <memory>
#include <vector>

// Where a row of the view is: a line, one of its segments, and a row of that segment's layout.
struct RowRef {
    qsizetype Line = 0;
    qsizetype Segment = 0;
    int Row = 0;
    auto operator<=>(const RowRef&) const = default;
};

// The shaped and wrapped layouts of the line segments near the view, laid out on demand. A line
// longer than SegmentLength is laid out in segments, each cut where a row of the line laid out
// whole starts, so that it wraps as if it were laid out whole. Each cut is found by laying out
// the segment before it, so the cuts of a line are found from its start, once, and kept: an edit
// keeps those before it and checks those after it when it next lays them out. Only what is
// asked for is laid out; everything is dropped when the font or the width changes.
class LineLayouts {
public:
    // How much of a line one layout shapes.
    static constexpr qsizetype SegmentLength = 4096;

    // One laid-out segment of a line (not a storage piece of the buffer).
    struct SegmentLayout {
        qsizetype Start = 0; // absolute offset of the segment's first character
        qsizetype Length = 0;
        int Rows = 1;      // the segment's own; its layout may go on with the start of the next one
        bool Whole = true; // the segment is its whole line
        bool Last = true;  // the segment ends its line
        QTextLayout Layout;
    };

    // Drops every layout; later ones wrap at `width` pixels in `font`, rows `rowHeight` apart,
    // each with its baseline where the font's own ascent puts it, whatever fonts fill in for
    // characters the font lacks.
    void Configure(const QFont& font, qreal width, int rowHeight);
    void Clear();

    // The laid-out segment, which must exist; the reference stays valid until the next Edited,
    // Trim or Clear.
    const SegmentLayout& Get(const TextBuffer& buffer, qsizetype line, qsizetype segment);
    // The segment's layout when one is held, without laying anything out.
    const SegmentLayout* Find(qsizetype line, qsizetype segment) const;
    // The held segment of the line that holds the position, its end included.
    const SegmentLayout* FindHolding(qsizetype line, qsizetype position) const;
    // The segment holding the column; the end of the line belongs to the last segment. The
    // first time, this lays out the line from its start up to the column.
    qsizetype SegmentOf(const TextBuffer& buffer, qsizetype line, qsizetype column) {
        return SegmentOf(buffer, line, column, buffer.LineLength(line));
    }
    // As above, for a caller that knows the line's length.
    qsizetype SegmentOf(const TextBuffer& buffer, qsizetype line, qsizetype column,
                        qsizetype lineLength);
    // The number of segments of the line. The first time, this lays out the whole line.
    qsizetype SegmentCount(const TextBuffer& buffer, qsizetype line);
    // Whether every cut of the line is found (so any of its segments is found at once).
    bool CutsFound(const TextBuffer& buffer, qsizetype line) const;
    // Finds cuts of the line for about the time given, in milliseconds; false once all are.
    bool FindCuts(const TextBuffer& buffer, qsizetype line, int milliseconds);

    // The text changed at `column` of line `first`: lines first..first+removedLines gave way to
    // first..first+insertedLines, and `removed` characters to `inserted` ones. The buffer holds
    // the new text.
    void Edited(const TextBuffer& buffer, qsizetype first, qsizetype column, qsizetype removedLines,
                qsizetype insertedLines, qsizetype removed, qsizetype inserted);

    // Keeps the layouts from a few rows before `top` to a few after `bottom`.
    void Trim(const RowRef& top, const RowRef& bottom);

    // Text being composed by an input method, shown at `position` (none when empty).
    void SetPreedit(const TextBuffer& buffer, qsizetype position, const QString& text,
                    const QList<QTextLayout::FormatRange>& formats);
    qsizetype PreeditPosition() const { return preeditPosition; }
    const QString& PreeditText() const { return preeditText; }

    // Measures how the stretch of the line around the column wraps, without keeping a layout.
    void Sample(const TextBuffer& buffer, qsizetype line, qsizetype column);
    void ForgetSamples();
    int Samples() const { return spreadSamples; }

    // Extra rows per character that wrapping adds: the mean of the samples once there are
    // enough, else measured over what was laid out so far.
    double WrapRowsPerCharacter() const;

    // Whether every held layout still shows the text its segment holds now, in the rows the
    // line laid out whole has (checked for lines of up to CheckedLength characters).
    bool MatchesText(const TextBuffer& buffer) const;
    static constexpr qsizetype CheckedLength = 16 * SegmentLength;

    qsizetype LayoutsMade() const { return layoutsMade; }
    // Counts the calls that may change the rows of a line laid out whole (Clear, Edited,
    // SetPreedit); laying out, trimming and finding the cuts of long lines do not.
    quint64 RowChanges() const { return rowChanges; }
    qsizetype Held() const { return qsizetype(pieces.size()); }
    int RowHeight() const { return rowHeight; }

private:
    using Key = std::pair<qsizetype, qsizetype>;
    // Where a segment of a long line starts, from the line's start. It is linked when a row of
    // the layout from the cut before it starts there in the present text.
    struct Cut {
        qsizetype At = 0;
        bool Linked = true;
    };
    struct LineCuts {
        std::vector<Cut> Cuts{Cut{}};
        size_t Settled = 1;    // the cuts before it are linked, and so rows of the whole line
        bool Complete = false; // the segment of the last cut reaches the line's end
        bool RightToLeft = false;
        qsizetype DirectionAt = 0; // the character that decides it, or where the search ended
    };

    LineCuts* CutsOf(const TextBuffer& buffer, qsizetype line, qsizetype lineLength);
    // [begin, end) of a segment from its line's start: from its cut to the next cut, or to the
    // line's end; the whole line where it has no cuts.
    static std::pair<qsizetype, qsizetype> Bounds(const LineCuts* record, size_t segment,
                                                  qsizetype lineLength);
    static bool ReadDirection(const TextBuffer& buffer, qsizetype line, LineCuts& record);
    static void Settle(LineCuts& record, size_t from);
    void LayOut(const TextBuffer& buffer, qsizetype line, qsizetype segment, SegmentLayout& piece,
                qsizetype lineLength);
    int CutAfter(LineCuts& record, qsizetype line, qsizetype segment, SegmentLayout& piece,
                 qsizetype textLength, bool lastTry);
    std::unique_ptr<SegmentLayout> Advance(const TextBuffer& buffer, qsizetype line,
                                           LineCuts& record);
    void Shape(QTextLayout& layout, const QString& text, bool rightToLeft, int preeditAt) const;
    qsizetype EditCuts(const TextBuffer& buffer, qsizetype line, qsizetype column,
                       qsizetype removed, qsizetype inserted, bool withinLine);
    void DropLine(qsizetype line, qsizetype fromSegment = 0);
    bool MatchesWhole(const TextBuffer& buffer, qsizetype line) const;

    std::map<Key, std::unique_ptr<SegmentLayout>> pieces;
    std::map<qsizetype, LineCuts> cuts;
    QFont font;
    qreal width = 100;
    int rowHeight = 16;
    int baseline = 12;
    qsizetype layoutsMade = 0;
    quint64 rowChanges = 0;
    double sampledCharacters = 0;
    double sampledExtraRows = 0;
    double spreadExtraRows = 0;
    int spreadSamples = 0;
    qsizetype preeditPosition = -1;
    QString preeditText;
    QList<QTextLayout::FormatRange> preeditFormats;
};

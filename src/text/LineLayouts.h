#pragma once

#include "text/TextBuffer.h"

#include <QFont>
#include <QList>
#include <QTextLayout>

#include <map>
#include <memory>

// Where a row of the view is: a line, one of its segments, and a row of that segment's layout.
struct RowRef {
    qsizetype Line = 0;
    qsizetype Segment = 0;
    int Row = 0;
    auto operator<=>(const RowRef&) const = default;
};

// The shaped and wrapped layouts of the line segments near the view, laid out on demand. Only
// what is asked for is laid out; everything is dropped when the font or the width changes.
class LineLayouts {
public:
    struct Piece {
        qsizetype Start = 0; // absolute offset of the segment's first character
        qsizetype Length = 0;
        int Rows = 1;
        qsizetype Segments = 1; // of its line
        QTextLayout Layout;
    };

    // Drops every layout; later ones wrap at `width` pixels in `font`, rows `rowHeight` apart,
    // each with its baseline where the font's own ascent puts it, whatever fonts fill in for
    // characters the font lacks.
    void Configure(const QFont& font, qreal width, int rowHeight);
    void Clear();

    // The laid-out segment; the reference stays valid until the next Edited, Trim or Clear.
    const Piece& Get(const TextBuffer& buffer, qsizetype line, qsizetype segment);
    // The segment's layout when one is held, without laying anything out.
    const Piece* Find(qsizetype line, qsizetype segment) const;
    // The held segment of the line that holds the position, its end included.
    const Piece* FindHolding(qsizetype line, qsizetype position) const;
    // The number of segments of the line; known without the buffer while one is held.
    qsizetype SegmentCount(const TextBuffer& buffer, qsizetype line) const;

    // Lines first..first+removedLines were replaced by first..first+insertedLines, and the
    // text after them moved by `shift` characters.
    void Edited(qsizetype first, qsizetype removedLines, qsizetype insertedLines, qsizetype shift);
    // The line changed from `column` on and now has `segments` segments; the segments wholly
    // before the change keep their layouts.
    void EditedWithin(qsizetype line, qsizetype column, qsizetype segments, qsizetype shift);

    // Keeps the layouts from a few rows before `top` to a few after `bottom`.
    void Trim(const RowRef& top, const RowRef& bottom);

    // Text being composed by an input method, shown at `position` (none when empty).
    void SetPreedit(const TextBuffer& buffer, qsizetype position, const QString& text,
                    const QList<QTextLayout::FormatRange>& formats);
    qsizetype PreeditPosition() const { return preeditPosition; }
    const QString& PreeditText() const { return preeditText; }

    // Measures how the segment wraps without keeping its layout.
    void Sample(const TextBuffer& buffer, qsizetype line, qsizetype segment);
    void ForgetSamples();
    int Samples() const { return spreadSamples; }

    // Extra rows per character that wrapping adds: the mean of the samples once there are
    // enough, else measured over what was laid out so far.
    double WrapRowsPerCharacter() const;

    // Whether every held layout still shows the text its segment holds now.
    bool MatchesText(const TextBuffer& buffer) const;

    qsizetype LayoutsMade() const { return layoutsMade; }
    qsizetype Held() const { return qsizetype(pieces.size()); }
    int RowHeight() const { return rowHeight; }

private:
    using Key = std::pair<qsizetype, qsizetype>;
    void DropLine(qsizetype line);
    void LayOut(const TextBuffer& buffer, qsizetype line, qsizetype segment, Piece& piece) const;

    std::map<Key, std::unique_ptr<Piece>> pieces;
    QFont font;
    qreal width = 100;
    int rowHeight = 16;
    int baseline = 12;
    qsizetype layoutsMade = 0;
    double sampledCharacters = 0;
    double sampledExtraRows = 0;
    double spreadExtraRows = 0;
    int spreadSamples = 0;
    qsizetype preeditPosition = -1;
    QString preeditText;
    QList<QTextLayout::FormatRange> preeditFormats;
};

/*
 * Compares the rows that LineLayouts gives for a long line, laid out segment by segment, with the
 * rows of a single QTextLayout over the whole line. Both sides are reduced to lists of row starts
 * in buffer positions, so a wrongly placed cut shows up as a differing number. Tests that edit
 * change the buffer first and then tell the layouts through Edited, which must keep, move or drop
 * the cuts to suit. A counter of layouts made shows how much work is saved.
 */
#include "ViewFixture.h"
#include "text/LineLayouts.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRandomGenerator>
#include <QTextLayout>

// The layouts of a long line, without a view: where it is cut into segments, and what edits
// leave of the cuts, against QTextLayout laying out the line whole.
class tst_LineLayouts : public QObject {
    Q_OBJECT
    const QFont font{QStringLiteral("DejaVu Sans Mono"), 10};
    static constexpr qreal Width = 400;

    // Font and width must be the ones WholeStarts uses, or the two sides would wrap differently
    // for reasons that have nothing to do with the cuts.
    void Configure(LineLayouts& layouts) const {
        layouts.Configure(font, Width, QFontMetrics(font).lineSpacing());
    }

    // Where each row of the line starts, segment by segment.
    static QList<qsizetype> RowStarts(LineLayouts& layouts, const TextBuffer& buffer,
                                      qsizetype line) {
        QList<qsizetype> starts;
        // The number of segments is not asked for beforehand; the walk ends at the segment marked
        // as last.
        for (qsizetype segment = 0;; ++segment) {
            const LineLayouts::SegmentLayout& piece = layouts.Get(buffer, line, segment);
            // Rows within a segment count from the segment's start, and Start is itself a position
            // in the buffer, so the sum is comparable across segments.
            for (int row = 0; row < piece.Rows; ++row)
                starts.append(piece.Start + piece.Layout.lineAt(row).textStart());
            if (piece.Last)
                return starts;
        }
    }

    // The reference result: the line laid out in one piece, at a cost that grows with its length.
    QList<qsizetype> WholeStarts(const TextBuffer& buffer, qsizetype line) const {
        const QString text = buffer.Text(buffer.LineStart(line), buffer.LineLength(line));
        QTextLayout layout(text, font);
        QTextOption option;
        // Wrap mode, tab stops and text direction all decide where a row ends, so they have to
        // agree with the settings of the segmented layouts.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTabStopDistance(8 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
        option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        // createLine returns an invalid line once the text is used up, which ends the loop.
        for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine())
            row.setLineWidth(Width);
        layout.endLayout();
        QList<qsizetype> starts;
        for (int row = 0; row < layout.lineCount(); ++row)
            starts.append(buffer.LineStart(line) + layout.lineAt(row).textStart());
        return starts;
    }

private Q_SLOTS:
    void aLongLineIsCutWhereItsWholeLayoutStartsARow_data();
    void aLongLineIsCutWhereItsWholeLayoutStartsARow();
    void editsKeepTheRowsOfTheWholeLine_data();
    void editsKeepTheRowsOfTheWholeLine();
    void shorteningTheWordAfterACutLetsTheRowBeforeTakeIt();
    void removingAWholeSegmentLeavesTheRowsOfTheRest();
    void theCutsOfALineAreFoundOnce();
    void anEditInALongLineLaysOutOnlyTheSegmentsAroundIt();
};

void tst_LineLayouts::aLongLineIsCutWhereItsWholeLayoutStartsARow_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("words of many lengths") << Words(50000);
    QTest::newRow("words of five letters") << LongLine(50000);
    // Without a blank to wrap at, each row has to break inside the word.
    QTest::newRow("one word") << QString(30000, u'x');
    // Marks and joiners where the old fixed cuts fell: a cut inside a cluster would split it.
    QString clusters = LongLine(30000);
    for (qsizetype at = 4096; at < clusters.size(); at += 4096) {
        // The blank and the combining mark after it form a cluster across the multiple of 4096,
        // and a joiner with an emoji follows four units on. The insertion lengthens the text, so
        // the loop reads the size afresh on each pass.
        clusters[at - 1] = u' ';
        clusters[at] = QChar(0x0301);
        clusters.insert(at + 4, QString::fromUtf16(u"\u200D\U0001F467"));
    }
    QTest::newRow("clusters") << clusters;
}

void tst_LineLayouts::aLongLineIsCutWhereItsWholeLayoutStartsARow() {
    QFETCH(QString, text);
    // The lines around the long one make its buffer positions differ from its columns, so mixing
    // up the two would show.
    const TextBuffer buffer(QStringLiteral("before\n") + text + QStringLiteral("\nafter"));
    LineLayouts layouts;
    Configure(layouts);
    QCOMPARE(RowStarts(layouts, buffer, 1), WholeStarts(buffer, 1));
    // Whatever the text, the segments may not be longer on average than SegmentLength allows.
    QVERIFY(layouts.SegmentCount(buffer, 1) >= text.size() / LineLayouts::SegmentLength);
    QVERIFY(layouts.MatchesText(buffer));
}

void tst_LineLayouts::editsKeepTheRowsOfTheWholeLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("seed");
    // Fixed seeds, so a failing sequence of edits can be run again.
    for (quint32 seed : {1u, 2u, 3u}) {
        QTest::addRow("words of many lengths, seed %u", seed) << Words(40000) << seed;
        QTest::addRow("words of five letters, seed %u", seed) << LongLine(40000) << seed;
    }
}

void tst_LineLayouts::editsKeepTheRowsOfTheWholeLine() {
    QFETCH(QString, text);
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    TextBuffer buffer(QStringLiteral("before\n") + text + QStringLiteral("\nafter"));
    LineLayouts layouts;
    Configure(layouts);
    // Finds the cuts before the first edit, so that there are cuts for the edits to disturb.
    layouts.SegmentCount(buffer, 1);
    const QStringList typed = {QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("ab cd"),
                               QStringLiteral("thunderbolts "), QStringLiteral("\n")};
    QStringList steps;
    for (int step = 0; step < 150; ++step) {
        // Most edits in the long line, near a cut or anywhere; some reach over several cuts.
        const qsizetype line = 1 + random.bounded(int(buffer.LineCount()) - 2);
        const qsizetype lineStart = buffer.LineStart(line);
        const qsizetype lineLength = buffer.LineLength(line);
        qsizetype column = random.bounded(int(lineLength + 1));
        // Half of the edits go to within 40 characters of a multiple of SegmentLength, where cuts
        // are likely to be near.
        if (random.bounded(2) == 0)
            column = qMin(lineLength,
                          (column / LineLayouts::SegmentLength) * LineLayouts::SegmentLength +
                              random.bounded(-40, 40));
        // The offset can be negative: a column in the first stretch is rounded to 0 and may then
        // come out as low as -40.
        column = qBound<qsizetype>(0, column, lineLength);
        // One edit in four may remove up to 5999 characters, the others at most 29.
        const int reach = random.bounded(4) == 0 ? 6000 : 30;
        const qsizetype removed = qMin<qsizetype>(lineLength - column, random.bounded(reach));
        const QString inserted =
            random.bounded(3) == 0 ? QString() : typed[random.bounded(int(typed.size()))];
        const qsizetype position = lineStart + column;
        // Read before the removal, because Edited needs the number of line breaks that went.
        const QString gone = buffer.Text(position, removed);
        if (removed > 0)
            buffer.Remove(position, removed);
        if (!inserted.isEmpty())
            buffer.Insert(position, inserted);
        // Called when the buffer already holds the new text. The line and column tell where the
        // edit began, the counts how many breaks and characters went and came.
        layouts.Edited(buffer, line, column, gone.count(u'\n'), inserted.count(u'\n'), removed,
                       inserted.size());
        steps << QStringLiteral("%1: %2 of %3 gave way to \"%4\"")
                     .arg(line)
                     .arg(removed)
                     .arg(column)
                     .arg(inserted);
        // All edits so far, shown if a check fails, as an error may come from an earlier step than
        // the one that reveals it.
        const QString sequence = steps.join(QStringLiteral(", "));
        // Sometimes only around a place, as a view shows it; sometimes the whole line.
        const qsizetype shown = 1 + random.bounded(int(buffer.LineCount()) - 2);
        // Two times in three a single segment is asked for, so the rest of the line can carry
        // several edits before it is laid out again.
        if (random.bounded(3) > 0) {
            const qsizetype at = random.bounded(int(buffer.LineLength(shown) + 1));
            const qsizetype segment = layouts.SegmentOf(buffer, shown, at);
            layouts.Get(buffer, shown, segment);
            QVERIFY2(layouts.MatchesText(buffer), qPrintable(sequence));
        } else {
            // Compared inside QVERIFY2 rather than QCOMPARE so that the failure message can carry
            // the sequence of edits.
            QVERIFY2(RowStarts(layouts, buffer, shown) == WholeStarts(buffer, shown),
                     qPrintable(sequence));
        }
    }
    // Also checks lines that the random choices left unvisited, including those made by inserted
    // breaks.
    for (qsizetype line = 1; line + 1 < buffer.LineCount(); ++line)
        QCOMPARE(RowStarts(layouts, buffer, line), WholeStarts(buffer, line));
    QVERIFY(layouts.MatchesText(buffer));
}

void tst_LineLayouts::shorteningTheWordAfterACutLetsTheRowBeforeTakeIt() {
    int taken = 0;
    // Each cut gets a fresh buffer and fresh layouts, so one removal cannot shift the next cut.
    for (int cut = 1; cut <= 8; ++cut) {
        TextBuffer buffer(Words(50000));
        LineLayouts layouts;
        Configure(layouts);
        layouts.SegmentCount(buffer, 0);
        // Shown, as in a view: the layout before the cut is held.
        layouts.Get(buffer, 0, cut - 1);
        const qsizetype at = layouts.Get(buffer, 0, cut).Start;
        // All but the first letter of the word go, from after the cut.
        const qsizetype length = buffer.Text(at, 20).indexOf(u' ');
        // The length runs up to the next blank, which lies within 20 characters as the longest
        // word has eleven letters. For "lantern" it is 7: six letters go and "l" stays. A word of
        // one letter loses nothing.
        buffer.Remove(at + 1, length - 1);
        layouts.Edited(buffer, 0, at + 1, 0, 0, length - 1, 0);
        const QList<qsizetype> whole = WholeStarts(buffer, 0);
        // Adds one when the old cut no longer starts a row, which means that the row before took
        // the shortened word.
        taken += !whole.contains(at);
        QCOMPARE(RowStarts(layouts, buffer, 0), whole);
    }
    // The rows before some of the cuts had room for the one letter left.
    QVERIFY(taken > 0);
}

void tst_LineLayouts::removingAWholeSegmentLeavesTheRowsOfTheRest() {
    TextBuffer buffer(Words(50000));
    LineLayouts layouts;
    Configure(layouts);
    layouts.SegmentCount(buffer, 0);
    // Lays out the segment to be removed and its neighbours on both sides, so that held layouts
    // exist on either side of the gap.
    for (qsizetype segment = 2; segment <= 4; ++segment)
        layouts.Get(buffer, 0, segment);
    const LineLayouts::SegmentLayout& gone = layouts.Get(buffer, 0, 3);
    // Start and length are copied out because the reference leads into the layouts, which the edit
    // is about to change.
    const qsizetype from = gone.Start;
    const qsizetype length = gone.Length;
    buffer.Remove(from, length);
    layouts.Edited(buffer, 0, from, 0, 0, length, 0);
    // Checked before any row is asked for again, so it judges what Edited alone has left behind.
    QVERIFY(layouts.MatchesText(buffer));
    QCOMPARE(RowStarts(layouts, buffer, 0), WholeStarts(buffer, 0));
}

void tst_LineLayouts::theCutsOfALineAreFoundOnce() {
    const TextBuffer buffer(Words(400000));
    LineLayouts layouts;
    Configure(layouts);
    const qsizetype segments = layouts.SegmentCount(buffer, 0);
    // The count after the cuts were found, from which the later requests are measured.
    const qsizetype made = layouts.LayoutsMade();
    QVERIFY(segments >= 400000 / LineLayouts::SegmentLength);
    QVERIFY(made >= segments);
    // The position after the last character still belongs to the last segment, not to one beyond
    // it.
    QCOMPARE(layouts.SegmentOf(buffer, 0, buffer.Length()), segments - 1);
    QCOMPARE(layouts.SegmentCount(buffer, 0), segments);
    layouts.Get(buffer, 0, segments / 2);
    // Counting again and looking up a position must reuse the known cuts; only the one segment
    // fetched may need a new layout.
    QVERIFY2(layouts.LayoutsMade() - made <= 1,
             qPrintable(QString::number(layouts.LayoutsMade() - made)));
}

void tst_LineLayouts::anEditInALongLineLaysOutOnlyTheSegmentsAroundIt() {
    TextBuffer buffer(Words(400000));
    LineLayouts layouts;
    Configure(layouts);
    const qsizetype segments = layouts.SegmentCount(buffer, 0);
    // A letter in the middle of a word halfway: the rows after it come back to where they were
    // within a few rows, so the cuts further on stand.
    const qsizetype column = buffer.Length() / 2 - 3;
    buffer.Insert(column, QStringLiteral("x"));
    layouts.Edited(buffer, 0, column, 0, 0, 0, 1);
    const qsizetype made = layouts.LayoutsMade();
    // One letter more must not change the number of segments.
    QCOMPARE(layouts.SegmentCount(buffer, 0), segments);
    layouts.Get(buffer, 0, layouts.SegmentOf(buffer, 0, column));
    // Covers finding the cuts again and showing the edited place: three layouts at most, however
    // many segments the line has.
    QVERIFY2(layouts.LayoutsMade() - made <= 3,
             qPrintable(QString::number(layouts.LayoutsMade() - made)));
    // Comes last because it fetches every segment, which would raise the count measured above.
    QCOMPARE(RowStarts(layouts, buffer, 0), WholeStarts(buffer, 0));
}

// Laying out text needs fonts, so unlike a test of plain text this one runs with a GUI application
// object.
QTEST_MAIN(tst_LineLayouts)
#include "tst_LineLayouts.moc"

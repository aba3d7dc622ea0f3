/*
 * Tests the bookkeeping of displayed rows in wrapped text without a widget. A small fixture joins
 * an edit session, its line layouts and a row view, and passes each later edit on to the layouts
 * and then to the view. The tests walk rows down and up, move the top row, and check that it stays
 * on its text through edits. Others compare what the view has kept with a newly built view over
 * the same layouts, and bound how many steps an edit costs.
 */
#include "text/EditSession.h"
#include "text/LineLayouts.h"
#include "text/ViewRows.h"

#include <QFontMetrics>
#include <QTest>

#include <vector>

namespace {

// An edit session with the layouts and the rows of a view 400 pixels wide, without a view.
struct Rows {
    // Declaration order matters: View is initialised from Edit's buffer and from Layouts, so both
    // must be constructed before it.
    EditSession Edit;
    LineLayouts Layouts;
    ViewRows View{Edit.Buffer(), Layouts};

    explicit Rows(const QString& text) {
        const QFont font(QStringLiteral("DejaVu Sans Mono"), 10);
        Layouts.Configure(font, 400, QFontMetrics(font).lineSpacing());
        Edit.SetText(text);
        // Set after the initial text, so it serves later edits. It captures this, so a copied or
        // moved Rows would still call into the old object.
        Edit.Changed = [this](const BufferEdit& change) {
            // Asked before the layouts take the edit, and handed to the view once they have it;
            // moving this below Layouts.Edited would make it answer from rows already wrapped
            // anew.
            const qsizetype shownFrom = View.ShownFrom(change);
            const TextBuffer& buffer = Edit.Buffer();
            Layouts.Edited(
                buffer, change.FirstLine, change.Position - buffer.LineStart(change.FirstLine),
                change.RemovedLines, change.InsertedLines, change.Removed, change.Inserted);
            View.Edited(change, shownFrom);
        };
    }
    // Every row from the first, walked down.
    std::vector<RowRef> All() {
        // A default RowRef is the first row. Next advances row in place and returns false at the
        // last one, so the first is added by hand and the result is never empty.
        std::vector<RowRef> rows{RowRef()};
        for (RowRef row; View.Next(row);)
            rows.push_back(row);
        return rows;
    }
    // Text position where the row begins: textStart counts from the start of its layout, so the
    // layout's own start is added.
    qsizetype StartOf(const RowRef& row) {
        return View.LayoutOf(row).Start + View.TextLineOf(row).textStart();
    }
};

QString NumberedLinesOf(int count) {
    QStringList lines;
    // Joined without a final line break, so the text has exactly count lines, numbered from 0.
    for (int i = 0; i < count; ++i)
        lines << u"line %1"_qs.arg(i);
    return lines.join(u'\n');
}

// Short lines, a line of several segments, an empty line and a last short one.
QString Text() {
    return u"one\ntwo words\n"_qs + u"word "_qs.repeated(3 * LineLayouts::SegmentLength / 5) +
           u"\n\nlast"_qs;
}

} // namespace

namespace QTest {
template <> char* toString(const RowRef& row) {
    const QByteArray text = "line " + QByteArray::number(row.Line) + ", segment " +
                            QByteArray::number(row.Segment) + ", row " +
                            QByteArray::number(row.Row);
    // QCOMPARE frees the returned string with delete[], so it has to be a heap copy and not the
    // byte array's own data.
    return qstrdup(text.constData());
}
} // namespace QTest

// The rows of a text as a view walks them, and the top row, without a widget.
class tst_ViewRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walkingUpVisitsTheRowsWalkingDownVisits();
    void eachRowIsTheRowOfItsStart();
    void bringingARowIntoViewScrollsAsLittleAsItTakes();
    void theLastRowStaysAtTheBottom();
    void theEstimateAgreesWithWhatIsShownAtEitherEnd();
    void anEditKeepsTheTopRowOnTheTextItShowed();
    void theRowsOnScreenAreFoundAsAFreshWalkFindsThem();
    void anEditAtTheBottomWalksOnlyFromItsLine();
};

void tst_ViewRows::walkingUpVisitsTheRowsWalkingDownVisits() {
    Rows rows(Text());
    const std::vector<RowRef> down = rows.All();
    // Guards the fixed indexes used in other tests, such as all[20], and shows that the long line
    // really wraps.
    QVERIFY(down.size() > 40);
    QVERIFY(down.back().Line == 4);
    std::vector<RowRef> up{down.back()};
    for (RowRef row = down.back(); rows.View.Previous(row);)
        up.push_back(row);
    // The four-iterator form also fails when the lengths differ, so a walk up that stops early is
    // caught.
    QVERIFY(std::equal(down.begin(), down.end(), up.rbegin(), up.rend()));
}

void tst_ViewRows::eachRowIsTheRowOfItsStart() {
    Rows rows(Text());
    // Starts below 0 because the first row begins at position 0. Starts must grow strictly, and a
    // position where one row ends and the next begins must resolve to the later row.
    qsizetype previous = -1;
    for (const RowRef& row : rows.All()) {
        const qsizetype start = rows.StartOf(row);
        QVERIFY(start > previous);
        previous = start;
        QCOMPARE(rows.View.RowOf(start), row);
    }
}

void tst_ViewRows::bringingARowIntoViewScrollsAsLittleAsItTakes() {
    Rows rows(Text());
    const std::vector<RowRef> all = rows.All();
    constexpr int Visible = 5;
    // From the first row, row 20 is below the view, so it becomes the bottom one of five: 20 - 4 =
    // 16 is the new top. Row 17 then lies within 16 to 20 and nothing moves, while row 3 is above
    // and becomes the top itself.
    QVERIFY(rows.View.BringIntoView(all[20], Visible));
    QCOMPARE(rows.View.Top(), all[16]);
    QCOMPARE(rows.View.FromTop(all[20], Visible), 4);
    QVERIFY(!rows.View.BringIntoView(all[17], Visible));
    QCOMPARE(rows.View.Top(), all[16]);
    QVERIFY(rows.View.BringIntoView(all[3], Visible));
    QCOMPARE(rows.View.Top(), all[3]);
    QCOMPARE(rows.View.FromTop(all[20], Visible), -1);
    QCOMPARE(rows.View.FromTop(all[2], Visible), -1);
}

void tst_ViewRows::theLastRowStaysAtTheBottom() {
    Rows rows(Text());
    const std::vector<RowRef> all = rows.All();
    constexpr int Visible = 5;
    rows.View.SetTop(all.back());
    // With the last row on top, four of the five places would be empty; the top goes back to the
    // fifth row from the end.
    rows.View.KeepEndInView(Visible);
    QCOMPARE(rows.View.Top(), all[all.size() - Visible]);
    rows.View.SetTop(RowRef());
    rows.View.Scroll(int(all.size()) * 2, Visible);
    QCOMPARE(rows.View.Top(), all[all.size() - Visible]);
    rows.View.Scroll(-3, Visible);
    QCOMPARE(rows.View.Top(), all[all.size() - Visible - 3]);
}

void tst_ViewRows::theEstimateAgreesWithWhatIsShownAtEitherEnd() {
    Rows rows(Text());
    const std::vector<RowRef> all = rows.All();
    constexpr int Visible = 5;
    const ViewRows::ScrollRange atStart = rows.View.Estimate(Visible, false);
    QCOMPARE(atStart.Value, 0);
    QVERIFY(atStart.Maximum > 0);
    rows.View.Scroll(int(all.size()), Visible);
    const ViewRows::ScrollRange atEnd = rows.View.Estimate(Visible, false);
    QCOMPARE(atEnd.Value, atEnd.Maximum);
    rows.View.JumpTo(0);
    QCOMPARE(rows.View.Top(), RowRef());
}

void tst_ViewRows::anEditKeepsTheTopRowOnTheTextItShowed() {
    Rows rows(Text());
    const std::vector<RowRef> all = rows.All();
    // A row inside the long line, after its first segment.
    const RowRef top = all[all.size() - 6];
    QVERIFY(top.Line == 2 && top.Segment > 0);
    rows.View.SetTop(top);
    const qsizetype shown = rows.View.TopPosition();
    const QString text = rows.Edit.Buffer().Text(shown, 20);
    rows.Edit.Replace(0, 0, u"a new line\n"_qs);
    QCOMPARE(rows.View.Top().Line, top.Line + 1);
    QCOMPARE(rows.Edit.Buffer().Text(rows.View.TopPosition(), 20), text);
    // Within the line, before the row: the row that holds its text is at the top, wherever the
    // line now wraps.
    const QString more = u"more "_qs.repeated(20);
    // Taken before the edit: the inserted text is 100 characters long and lies ahead of the top
    // row in the same line, so the shown text moves by that much.
    const qsizetype moved = rows.View.TopPosition() + more.size();
    rows.Edit.Replace(rows.Edit.Buffer().LineStart(3), 0, more);
    QCOMPARE(rows.Edit.Buffer().Text(moved, 20), text);
    QCOMPARE(rows.View.Top(), rows.View.RowOf(moved));
}

void tst_ViewRows::theRowsOnScreenAreFoundAsAFreshWalkFindsThem() {
    // Short lines, wrapped lines and a line of several segments, edited above, at and below
    // the rows shown, scrolled and laid out anew.
    QString text;
    for (int i = 0; i < 60; ++i)
        text += i % 7 == 3 ? u"wrapped "_qs.repeated(12) + u'\n' : u"line %1\n"_qs.arg(i);
    Rows rows(text + u"word "_qs.repeated(3 * LineLayouts::SegmentLength / 5) + u"\nend"_qs);
    constexpr int Visible = 12;
    const auto agrees = [&rows] {
        // A view of the same rows that has found none yet walks each one.
        ViewRows fresh(rows.Edit.Buffer(), rows.Layouts);
        fresh.SetTop(rows.View.Top());
        RowRef row = fresh.Top();
        // Runs one row past the range asked about: offsets 0 to 12 fit in Visible + 1 rows, and at
        // 13 both views must agree that the row is outside.
        for (int i = 0; i <= Visible + 1 && !QTest::currentTestFailed(); ++i) {
            QCOMPARE(rows.View.FromTop(row, Visible + 1), fresh.FromTop(row, Visible + 1));
            if (!fresh.Next(row))
                break;
        }
        // This may move the top of the tested view too, so each call starts from where the
        // previous one left it.
        rows.View.KeepEndInView(Visible);
        fresh.KeepEndInView(Visible);
        QCOMPARE(rows.View.Top(), fresh.Top());
    };
    const TextBuffer& buffer = rows.Edit.Buffer();
    rows.View.SetTop(RowRef{10, 0, 0});
    agrees();
    const struct {
        qsizetype Line;
        qsizetype Column;
        qsizetype Removed;
        QString Inserted;
    } edits[] = {{15, 2, 0, u"x"_qs},
                 {17, 0, 0, u"wider "_qs.repeated(20)},
                 {17, 30, 60, QString()},
                 {19, 3, 0, u"\n\n"_qs},
                 {12, 0, 2, QString()},
                 {5, 1, 0, u"above\n"_qs},
                 {10, 0, 0, u"at the top "_qs},
                 {40, 0, 0, u"below\n"_qs},
                 {21, 4, 1, u"y"_qs}};
    for (const auto& edit : edits) {
        rows.Edit.Replace(buffer.LineStart(edit.Line) + edit.Column, edit.Removed, edit.Inserted);
        agrees();
        // A failed QCOMPARE returns only from the lambda, so the test has to stop itself here.
        if (QTest::currentTestFailed())
            return;
    }
    rows.View.Scroll(3, Visible);
    agrees();
    rows.View.Scroll(-5, Visible);
    agrees();
    // Near the end, where the last row stays at the bottom.
    rows.View.SetTop(rows.View.RowOf(buffer.Length()));
    agrees();
    rows.Edit.Replace(buffer.Length(), 0, u"\nmore\nlines"_qs);
    agrees();
    rows.Layouts.Configure(QFont(QStringLiteral("DejaVu Sans Mono"), 10), 250, 15);
    // The narrower width wraps lines differently, so the top is found again from a text position
    // instead of an old row number.
    rows.View.SetTop(rows.View.RowOf(buffer.LineStart(10)));
    agrees();
    // Composed text goes to the layouts alone; no edit passes through Changed to tell the view.
    rows.Layouts.SetPreedit(buffer, buffer.LineStart(14), u"composed "_qs.repeated(8), {});
    agrees();
    // Into the long line: its rows are walked, not kept.
    rows.View.SetTop(rows.View.RowOf(buffer.LineStart(buffer.LineCount() - 2) - 20));
    agrees();
}

void tst_ViewRows::anEditAtTheBottomWalksOnlyFromItsLine() {
    Rows rows(NumberedLinesOf(200));
    constexpr int Visible = 30;
    rows.View.SetTop(RowRef{50, 0, 0});
    rows.View.KeepEndInView(Visible);
    rows.View.Estimate(Visible, false);
    // A key typed in the bottom row, and what the view then asks of its rows.
    const qsizetype caret = rows.Edit.Buffer().LineStart(79) + 3;
    // Read after the rows have been asked for once, so only the work caused by the edit is
    // counted.
    const qsizetype before = rows.View.Steps();
    rows.Edit.Replace(caret, 0, u"a"_qs);
    rows.View.KeepEndInView(Visible);
    rows.View.Estimate(Visible, false);
    QCOMPARE(rows.View.FromTop(rows.View.RowOf(caret + 1), Visible + 1), Visible - 1);
    rows.View.BringIntoView(rows.View.RowOf(caret + 1), Visible);
    QVERIFY2(rows.View.Steps() - before <= 3,
             qPrintable(QString::number(rows.View.Steps() - before)));
}

QTEST_MAIN(tst_ViewRows)
#include "tst_ViewRows.moc"

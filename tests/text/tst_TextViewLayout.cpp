/*
 * Checks how a TextView wraps, scrolls and paints its text, and how little of a huge text it lays
 * out to do so. Work is measured with the counters of Layouts(): a test reads LayoutsMade, acts,
 * paints, and holds the difference against a bound. Rows are walked with keys and compared with
 * what QTextLayout makes of the same text; painting is checked on pixels grabbed from the
 * viewport. Show has to come before the view is used, and Paint before a counter is read where the
 * first layouts should not count.
 */
#include "ViewFixture.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

class tst_TextViewLayout : public QObject {
    Q_OBJECT
    ViewFixture f;

private Q_SLOTS:
    void onlyTheRowsInViewAreLaidOut();
    void aLongLineWrapsAtWordBoundaries();
    void aWordWiderThanTheViewWrapsAnywhere();
    void aLongLineWrapsAsIfLaidOutWhole_data();
    void aLongLineWrapsAsIfLaidOutWhole();
    void aLetterTypedFirstTurnsALongLineAround();
    void rowsWrapAtTheWidthOfTheView();
    void aResizeLaysOutOnlyWhatIsShown();
    void aLineOfMegabytesIsLaidOutAroundTheView();
    void typingInALineOfMegabytesLaysOutTheVisiblePartOnly();
    void theRowsOfALongLineInViewAreFoundInIdleTime();
    void tabsStopEveryEightBlanks();
    void controlCharactersAreDrawnAsQtsTextWidgetsDrawThem_data();
    void controlCharactersAreDrawnAsQtsTextWidgetsDrawThem();
    void aCarriageReturnIsACharacterOfItsLine();
    void theCaretBlinksWithoutLayingOut();
    void theScrollBarStepsByRows();
    void draggingTheScrollBarToTheEndShowsTheLastLine();
    void theScrollBarStaysStillWhileLinesGetLaidOut();
    void theScrollBarReachesIntoALineOfMegabytes();
    void theRowEstimateIsRefinedInIdleTime();
    void theScrollBarStaysStillWhileTheEstimateIsRefined();
    void theViewIsIdleOnceLoaded();
    void theCaretStopsBlinkingAfterAWhileWithoutInput();
    void selectedTextIsPaintedWithTheHighlight();
    void aSelectedLineBreakIsPaintedAfterItsLine();
    void aSelectedLineBreakOfARightToLeftLineIsPaintedAtItsLeft();
    void rowsInFallbackFontsKeepTheBaselineAndTheirOwnBox_data();
    void rowsInFallbackFontsKeepTheBaselineAndTheirOwnBox();
    void theFontsOwnGlyphsAreDrawnWhole_data();
    void theFontsOwnGlyphsAreDrawnWhole();
    void editsAboveTheViewLeaveTheShownRowsInPlace_data();
    void editsAboveTheViewLeaveTheShownRowsInPlace();
};

// The bound grows with the rows on the screen and not with the text: with 20 visible rows at most
// 88 layouts may be made for 100,000 lines. Held puts the same limit on the layouts kept.
void tst_TextViewLayout::onlyTheRowsInViewAreLaidOut() {
    QVERIFY(f.Show(NumberedLines(100000)));
    f.Paint();
    const int shown = f.View->VisibleRows();
    QVERIFY2(f.View->Layouts().LayoutsMade() <= 4 * shown + 8,
             qPrintable(QString::number(f.View->Layouts().LayoutsMade())));
    QVERIFY(f.View->Layouts().Held() <= 4 * shown + 8);
}

void tst_TextViewLayout::aLongLineWrapsAtWordBoundaries() {
    QVERIFY(f.Show(LongLine(300), 200, 300));
    f.Paint();
    // The second row starts at a word, right after a blank.
    QTest::keyClick(f.View.get(), Qt::Key_Down);
    QTest::keyClick(f.View.get(), Qt::Key_Home);
    const qsizetype second = f.View->Caret();
    QVERIFY(second > 0);
    QCOMPARE(f.View->Buffer().At(second - 1), QChar(u' '));
    QVERIFY(f.View->CharacterRect(second).y() > 0);
}

// With no word boundary in 500 letters the row has to break inside the word, instead of running on
// beyond the right edge. End must therefore stop somewhere short of the text's end.
void tst_TextViewLayout::aWordWiderThanTheViewWrapsAnywhere() {
    QVERIFY(f.Show(QString(500, u'x'), 200, 300));
    f.Paint();
    QTest::keyClick(f.View.get(), Qt::Key_End);
    const qsizetype rowEnd = f.View->Caret();
    QVERIFY(rowEnd > 0 && rowEnd < 500);
    QVERIFY(f.View->CharacterRect(rowEnd + 1).right() < 200);
}

namespace {
struct WholeRow {
    qsizetype Start;
    qsizetype End; // where End puts the caret
};

// The rows of the text laid out whole by QTextLayout, as the view lays out a line.
QList<WholeRow> WholeRows(const QString& text, const QFont& font, qreal width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(8 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
    QList<WholeRow> rows;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int end = line.textStart() + line.textLength();
        // End stops before the character that starts the next row.
        const bool wrapped = i + 1 < layout.lineCount();
        // Ten letters in rows of four start at 0, 4 and 8. The first two rows are wrapped, so End
        // gives 3 and 7; the last has no row after it and End gives 10, the end of the text.
        rows.append({line.textStart(), wrapped ? layout.previousCursorPosition(end) : end});
    }
    return rows;
}

// The division rounds down and one more piece is added, so the result is at least as long as
// asked: a piece of 5 for 12000 gives 2401 pieces, 12005 characters. The piece must not be empty,
// as its size is the divisor.
QString Repeated(const QString& piece, qsizetype length) {
    return piece.repeated(int(length / piece.size()) + 1);
}
} // namespace

void tst_TextViewLayout::aLongLineWrapsAsIfLaidOutWhole_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    const struct {
        const char* name;
        QString text;
    } texts[] = {
        {"words of many lengths", Words(30000)},
        {"words of five letters", LongLine(30000)},
        {"one word", QString(20000, u'x')},
        {"ideographs", Repeated(QString::fromUtf8("\u6f22\u5b57\u304b\u306a\u3002"), 12000)},
        {"tabs", Repeated(QStringLiteral("ab\tcdefg\thij klm\t"), 20000)},
        {"Hebrew",
         Repeated(QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd "), 20000)},
        {"marks and emoji",
         Repeated(QString::fromUtf8("cafe\u0301 \U0001F469\u200D\U0001F467 na\u0308ive "), 20000)},
    };
    for (const auto& [name, text] : texts)
        for (int width : {400, 1000})
            QTest::addRow("%s at %d px", name, width) << text << width;
}

void tst_TextViewLayout::aLongLineWrapsAsIfLaidOutWhole() {
    QFETCH(QString, text);
    QFETCH(int, width);
    // The blank beside the text, where a line that reads from the left starts.
    QVERIFY(f.Show(QStringLiteral("x"), width, 300));
    const qreal margin = f.View->CharacterRect(0).x();
    f.View->SetText(text);
    const QList<WholeRow> rows =
        WholeRows(text, f.View->font(), f.View->viewport()->width() - 2 * margin);
    // Makes sure there are enough rows to compare, more than two for 4096 characters on average:
    // 30000 characters have to give more than 14.
    QVERIFY(rows.size() > 2 * text.size() / 4096);
    const auto at = [this](qsizetype row) {
        return QStringLiteral("row %1 at %2").arg(row).arg(f.View->Caret());
    };
    // Down the rows, each from its start to its end; then up again. (Down and Up go from a
    // row's end: from the start of a right-to-left row Down finds no row below.)
    QTest::keyClick(f.View.get(), Qt::Key_Home, Qt::ControlModifier);
    for (qsizetype row = 0; row < rows.size(); ++row) {
        QTest::keyClick(f.View.get(), Qt::Key_Home);
        QVERIFY2(f.View->Caret() == rows[row].Start, qPrintable(at(row)));
        QTest::keyClick(f.View.get(), Qt::Key_End);
        QVERIFY2(f.View->Caret() == rows[row].End, qPrintable(at(row)));
        // From the end of a row Down reaches the next one, and Home at the top of the loop finds
        // its start. On the last row there is nothing below, so the caret stays at the end of the
        // text, which the check after the loop expects.
        QTest::keyClick(f.View.get(), Qt::Key_Down);
    }
    QCOMPARE(f.View->Caret(), text.size());
    for (qsizetype row = rows.size() - 1; row >= 0; --row) {
        QTest::keyClick(f.View.get(), Qt::Key_Home);
        QVERIFY2(f.View->Caret() == rows[row].Start, qPrintable(at(row)));
        QTest::keyClick(f.View.get(), Qt::Key_End);
        QTest::keyClick(f.View.get(), Qt::Key_Up);
    }
    QCOMPARE(f.View->Caret(), 0);
}

void tst_TextViewLayout::aLetterTypedFirstTurnsALongLineAround() {
    // Digits decide nothing: the Hebrew after them makes the line read from the right, until
    // a Latin letter comes first.
    const QString hebrew = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd ");
    QVERIFY(f.Show(QStringLiteral("123 ") + hebrew.repeated(2000)));
    // Twelve thousand characters after the place of the edit, in a text of 20004, so the test sees
    // whether a letter typed at the start also reaches the layouts made for the rest of the line.
    constexpr qsizetype far = 12000;
    const auto farReadsFromTheRight = [this] {
        f.View->SetSelection(far, far);
        const LineLayouts::SegmentLayout* piece = f.View->Layouts().FindHolding(0, far);
        return piece && piece->Layout.textOption().textDirection() == Qt::RightToLeft;
    };
    QVERIFY(farReadsFromTheRight());
    f.View->SetSelection(0, 0);
    QTest::keyClicks(f.View.get(), QStringLiteral("a"));
    QVERIFY(!farReadsFromTheRight());
    f.View->Undo();
    QVERIFY(farReadsFromTheRight());
    QVERIFY(f.View->Layouts().MatchesText(f.View->Buffer()));
}

void tst_TextViewLayout::rowsWrapAtTheWidthOfTheView() {
    QVERIFY(f.Show(LongLine(600), 200, 300));
    const auto firstRowEnd = [this] {
        f.View->SetSelection(0, 0);
        QTest::keyClick(f.View.get(), Qt::Key_End);
        return f.View->Caret();
    };
    const qsizetype narrow = firstRowEnd();
    f.View->resize(400, 300);
    const qsizetype wide = firstRowEnd();
    // Twice the width should hold nearly twice the text, less what the margins and the break at a
    // word take; more than one and a half times is asked. If the narrow row ended at 24, the wide
    // one must end beyond 36.
    QVERIFY2(wide > narrow * 3 / 2, qPrintable(QStringLiteral("%1 %2").arg(narrow).arg(wide)));
    // End stops before the blank that ends the row; the text up to it is within the view.
    QCOMPARE(f.View->Buffer().At(wide), QChar(u' '));
    QVERIFY(f.View->CharacterRect(wide - 1).right() < f.View->viewport()->width());
    f.View->resize(200, 300);
    QCOMPARE(firstRowEnd(), narrow);
}

void tst_TextViewLayout::aResizeLaysOutOnlyWhatIsShown() {
    QVERIFY(f.Show(NumberedLines(100000)));
    f.Paint();
    // From the end of the text, a resize that wrapped the lines above anew would cost up to
    // 100,000 layouts. The bound allows three per visible row and 8 more, which is 53 for 15 rows.
    QTest::keyClick(f.View.get(), Qt::Key_End, Qt::ControlModifier);
    f.Paint();
    const qsizetype before = f.View->Layouts().LayoutsMade();
    f.View->resize(600, 300);
    f.Paint();
    const qsizetype made = f.View->Layouts().LayoutsMade() - before;
    QVERIFY2(made <= 3 * f.View->VisibleRows() + 8, qPrintable(QString::number(made)));
    QVERIFY(f.View->Layouts().Held() <= 4 * f.View->VisibleRows() + 8);
}

void tst_TextViewLayout::aLineOfMegabytesIsLaidOutAroundTheView() {
    const QString line = LongLine(10 * 1000 * 1000);
    QVERIFY(f.Show(line));
    f.Paint();
    // The first jump to the end has to find the rows all the way through the line, so its layouts
    // are not held against a bound. What must be true even then is that few of them are kept, 12
    // at most.
    QTest::keyClick(f.View.get(), Qt::Key_End, Qt::ControlModifier);
    f.Paint();
    QCOMPARE(f.View->Caret(), line.size());
    QVERIFY(!f.View->CaretRect().isEmpty());
    QVERIFY(f.View->Layouts().Held() <= 12);
    // Its rows are found from its start once: from then on only the segments near the view
    // are shaped.
    const qsizetype before = f.View->Layouts().LayoutsMade();
    QTest::keyClick(f.View.get(), Qt::Key_Home, Qt::ControlModifier);
    f.Paint();
    QTest::keyClick(f.View.get(), Qt::Key_End, Qt::ControlModifier);
    f.Paint();
    QVERIFY2(f.View->Layouts().LayoutsMade() - before <= 16,
             qPrintable(QString::number(f.View->Layouts().LayoutsMade() - before)));
    QVERIFY(f.View->Layouts().Held() <= 12);
}

void tst_TextViewLayout::typingInALineOfMegabytesLaysOutTheVisiblePartOnly() {
    const QString line = LongLine(10 * 1000 * 1000);
    QVERIFY(f.Show(line));
    f.View->SetSelection(line.size() / 2, line.size() / 2);
    // Painting here lets the view finish its work for the middle of the line, so the counter read
    // next sees the typing alone. Three keys may cost four layouts each, 12 in all, however long
    // the line is.
    f.Paint();
    const qsizetype before = f.View->Layouts().LayoutsMade();
    QTest::keyClicks(f.View.get(), QStringLiteral("xyz"));
    f.Paint();
    QCOMPARE(f.View->Buffer().Text(line.size() / 2, 3), QStringLiteral("xyz"));
    QCOMPARE(f.View->Caret(), line.size() / 2 + 3);
    QVERIFY2(f.View->Layouts().LayoutsMade() - before <= 3 * 4,
             qPrintable(QString::number(f.View->Layouts().LayoutsMade() - before)));
}

// The counterpart to a jump made right after loading: once the idle work has run to its end, the
// rows of the line are known, and even the first jump to the line's end costs at most 16 layouts.
void tst_TextViewLayout::theRowsOfALongLineInViewAreFoundInIdleTime() {
    const QString line = Words(2 * 1000 * 1000);
    QVERIFY(f.Show(line));
    f.Paint();
    QVERIFY(f.View->RefiningEstimate());
    QTRY_VERIFY_WITH_TIMEOUT(!f.View->RefiningEstimate(), 60000);
    // A jump to its end then shapes only what is shown there.
    const qsizetype before = f.View->Layouts().LayoutsMade();
    QTest::keyClick(f.View.get(), Qt::Key_End, Qt::ControlModifier);
    f.Paint();
    QCOMPARE(f.View->Caret(), line.size());
    QVERIFY2(f.View->Layouts().LayoutsMade() - before <= 16,
             qPrintable(QString::number(f.View->Layouts().LayoutsMade() - before)));
    QVERIFY(f.View->Layouts().Held() <= 12);
}

// The x is at 1 in the first line, at 7 in the second and at 17 in the third, where it stands
// behind eight blanks. A tab from column 0 and one from column 3 must both end where eight blanks
// do.
void tst_TextViewLayout::tabsStopEveryEightBlanks() {
    QVERIFY(f.Show(QStringLiteral("\tx\nabc\tx\n        x")));
    f.Paint();
    const int afterTab = f.View->CharacterRect(1).x();
    QCOMPARE(f.View->CharacterRect(7).x(), afterTab);
    QCOMPARE(f.View->CharacterRect(17).x(), afterTab);
}

void tst_TextViewLayout::controlCharactersAreDrawnAsQtsTextWidgetsDrawThem_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("NUL") << QString::fromUtf16(u"a\u0000b");
    QTest::newRow("SOH") << QStringLiteral("a\x01b");
    QTest::newRow("ESC") << QStringLiteral("a\x1b");
    QTest::newRow("DEL") << QStringLiteral("\x7f\x7f");
}

void tst_TextViewLayout::controlCharactersAreDrawnAsQtsTextWidgetsDrawThem() {
    QFETCH(QString, text);
    // The dark pixels of the first row, and where its third character begins.
    const auto ink = [](const QImage& image, int top, int height) {
        int count = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = 0; x < 80; ++x)
                count += qGray(image.pixel(x, y)) < 128;
        return count;
    };
    QPlainTextEdit plain;
    plain.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    plain.resize(400, 100);
    plain.setPlainText(text);
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QVERIFY(f.Show(text));
    // Neither widget may have the focus, or a caret would add dark pixels to one of the pictures.
    f.View->clearFocus();
    plain.clearFocus();
    const int margin = int(plain.document()->documentMargin());
    const QImage theirs = plain.viewport()->grab().toImage();
    const QImage ours = f.View->viewport()->grab().toImage();
    // Qt's widget leaves the document margin above its first row while the view starts at the top,
    // so the same row begins at margin in one picture and at 0 in the other. The next check rules
    // out that both are blank.
    QCOMPARE(ink(ours, 0, f.RowHeight()), ink(theirs, margin, f.RowHeight()));
    QVERIFY(ink(ours, 0, f.RowHeight()) > 0);
    QCOMPARE(f.View->CharacterRect(2).x() - f.View->CharacterRect(0).x(),
             int(plain.document()->firstBlock().layout()->lineAt(0).cursorToX(2)) - margin);
}

// The carriage return at 1 leaves b at 2 in the first row. The one at 3 stands before the line
// feed at 4, which makes the break, so c at 5 is on the second row.
void tst_TextViewLayout::aCarriageReturnIsACharacterOfItsLine() {
    // Unlike Qt's text widgets, which break the line there and lose the character.
    QVERIFY(f.Show(QStringLiteral("a\rb\r\nc")));
    QCOMPARE(f.View->CharacterRect(2).y(), 0);
    QCOMPARE(f.View->CharacterRect(5).y(), f.RowHeight());
    QCOMPARE(f.View->Text(), QStringLiteral("a\rb\r\nc"));
}

namespace {
// Records the rectangles a widget is asked to paint.
class PaintWatch : public QObject {
public:
    QList<QRect> Painted;
    // Returning false passes the event on, so the watched widget still paints. The recorded
    // rectangle is the bounds of the area to paint, in the widget's own coordinates, which are
    // also those of CaretRect.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            Painted.append(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};
} // namespace

void tst_TextViewLayout::theCaretBlinksWithoutLayingOut() {
    if (QApplication::cursorFlashTime() <= 0)
        QSKIP("the desktop does not blink the caret");
    QVERIFY(f.Show(NumberedLines(50)));
    if (!f.View->hasFocus())
        QSKIP("the window did not get the focus");
    f.View->SetSelection(30, 30);
    f.Paint();
    // Paints still waiting are dealt with before the filter goes in; a repaint of the whole view
    // left over from Show would otherwise be taken for a blink and fail the check against the
    // caret's rectangle.
    QApplication::processEvents();
    const qsizetype before = f.View->Layouts().LayoutsMade();
    const QRect caret = f.View->CaretRect();
    PaintWatch watch;
    f.View->viewport()->installEventFilter(&watch);
    // Off and on again: two paints, of the caret alone.
    QTRY_VERIFY(watch.Painted.size() >= 2);
    for (const QRect& painted : watch.Painted)
        QVERIFY2(caret.contains(painted), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(painted.x())
                                                         .arg(painted.y())
                                                         .arg(painted.width())
                                                         .arg(painted.height())));
    QCOMPARE(f.View->Layouts().LayoutsMade(), before);
}

// A step moves one row, a page the visible rows: with 20 of them the top goes from 0 to 1, to 21
// and back to 20. The step after the page shows that the bar goes on from where the page left it.
void tst_TextViewLayout::theScrollBarStepsByRows() {
    QVERIFY(f.Show(NumberedLines(1000)));
    f.Paint();
    QScrollBar* bar = f.View->verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(f.View->TopRow().Line, 1);
    const int afterStep = bar->value();
    QVERIFY(afterStep > 0);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(f.View->TopRow().Line, 1 + f.View->VisibleRows());
    QVERIFY(bar->value() > afterStep);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(f.View->TopRow().Line, f.View->VisibleRows());
}

void tst_TextViewLayout::draggingTheScrollBarToTheEndShowsTheLastLine() {
    QVERIFY(f.Show(NumberedLines(1000) + QStringLiteral("\n") + LongLine(5000)));
    f.Paint();
    QScrollBar* bar = f.View->verticalScrollBar();
    bar->setValue(bar->maximum());
    f.Paint();
    RowRef last = f.View->TopRow();
    // The last row of the text is on the screen.
    const qsizetype end = f.View->Buffer().Length();
    QVERIFY(!f.View->CharacterRect(end).isEmpty());
    QCOMPARE(last.Line, 1000);
    bar->setValue(0);
    QCOMPARE(f.View->TopRow(), RowRef());
}

void tst_TextViewLayout::theScrollBarStaysStillWhileLinesGetLaidOut() {
    // Long wrapped lines the estimate does not yet know of, far below.
    QVERIFY(f.Show(NumberedLines(2000) + QStringLiteral("\n") + LongLine(20000)));
    f.Paint();
    QScrollBar* bar = f.View->verticalScrollBar();
    bar->setValue(500);
    f.Paint();
    const RowRef shown = f.View->TopRow();
    const int value = bar->value();
    f.View->viewport()->repaint();
    QCOMPARE(f.View->TopRow(), shown);
    QCOMPARE(bar->value(), value);
}

void tst_TextViewLayout::theScrollBarReachesIntoALineOfMegabytes() {
    const QString line = LongLine(10 * 1000 * 1000);
    QVERIFY(f.Show(line));
    f.Paint();
    QScrollBar* bar = f.View->verticalScrollBar();
    // One line makes up the whole text, so the bar's range has to count the rows inside it. Half
    // of the range should show a place near the middle of the text; anything from a quarter to
    // three quarters passes, which leaves room for an estimate.
    QVERIFY(bar->maximum() > 1000);
    bar->setValue(bar->maximum() / 2);
    f.Paint();
    const qsizetype shown = f.View->FirstVisiblePosition();
    QVERIFY2(shown > line.size() / 4 && shown < 3 * line.size() / 4,
             qPrintable(QString::number(shown)));
    // Rows scroll one by one from there.
    const int value = bar->value();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QVERIFY(f.View->FirstVisiblePosition() > shown);
    QCOMPARE(bar->value(), value + 1);
    bar->setValue(bar->maximum());
    f.Paint();
    QVERIFY(!f.View->CharacterRect(line.size()).isEmpty());
}

namespace {
// Short lines first, then long ones that wrap: the rows shown at first mislead an estimate.
QString ShortThenWrapped() {
    QString text = NumberedLines(200);
    const QString wide = LongLine(400);
    for (int i = 0; i < 2000; ++i)
        text += u'\n' + wide;
    return text;
}

// Counts the timer and paint events an object receives.
class EventCount : public QObject {
public:
    int Timers = 0;
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        Timers += event->type() == QEvent::Timer;
        Paints += event->type() == QEvent::Paint;
        return false;
    }
};
} // namespace

void tst_TextViewLayout::theRowEstimateIsRefinedInIdleTime() {
    QVERIFY(f.Show(ShortThenWrapped()));
    QTRY_VERIFY(!f.View->RefiningEstimate());
    QScrollBar* bar = f.View->verticalScrollBar();
    // At its maximum the bar shows the last screenful, so it stops that many rows before the
    // total: 10,000 rows with 20 visible give a maximum of 9,980, and adding the 20 gives the
    // estimate back.
    const int estimated = bar->maximum() + f.View->VisibleRows();
    // The true count: the rows of one long line, found by walking down it.
    const qsizetype firstWide = f.View->Buffer().LineStart(200);
    f.View->SetSelection(firstWide, firstWide);
    int rows = 0;
    while (f.View->Buffer().LineOf(f.View->Caret()) == 200 && rows < 100) {
        QTest::keyClick(f.View.get(), Qt::Key_Down);
        ++rows;
    }
    QVERIFY(rows > 3);
    const int actual = 200 + 2000 * rows;
    QVERIFY2(qAbs(estimated - actual) < actual / 10,
             qPrintable(QStringLiteral("%1 rows estimated, %2 there").arg(estimated).arg(actual)));
}

void tst_TextViewLayout::theScrollBarStaysStillWhileTheEstimateIsRefined() {
    QVERIFY(f.Show(ShortThenWrapped()));
    QScrollBar* bar = f.View->verticalScrollBar();
    // Away from the top, a better estimate changes the number of rows above the view and with it
    // the place of the thumb. The top row, the value and the maximum have to stay as they are
    // while that goes on; the new total shows after the bar is moved to 0.
    bar->setValue(bar->maximum() / 2);
    // A new width starts the sampling again, here in the middle of the text.
    f.View->resize(f.View->width() + 40, f.View->height());
    QVERIFY(f.View->RefiningEstimate());
    const RowRef shown = f.View->TopRow();
    const int value = bar->value();
    const int maximum = bar->maximum();
    QTRY_VERIFY(!f.View->RefiningEstimate());
    QCOMPARE(f.View->TopRow(), shown);
    QCOMPARE(bar->value(), value);
    QCOMPARE(bar->maximum(), maximum);
    // Back at the top, the scroll bar takes up what was learnt.
    bar->setValue(0);
    QVERIFY(bar->maximum() != maximum);
}

void tst_TextViewLayout::theViewIsIdleOnceLoaded() {
    QVERIFY(f.Show(ShortThenWrapped()));
    // Without the focus the caret does not blink.
    f.View->clearFocus();
    QTRY_VERIFY(!f.View->RefiningEstimate());
    QApplication::processEvents();
    // Two filters, as events are split between the view and its viewport: timers are counted on
    // both, paints on the viewport. They go in after the estimate is done and waiting events are
    // processed, so the 300 milliseconds measure an idle view.
    EventCount view;
    EventCount surface;
    f.View->installEventFilter(&view);
    f.View->viewport()->installEventFilter(&surface);
    const qsizetype made = f.View->Layouts().LayoutsMade();
    QTest::qWait(300);
    QCOMPARE(view.Timers + surface.Timers, 0);
    QCOMPARE(surface.Paints, 0);
    QCOMPARE(f.View->Layouts().LayoutsMade(), made);
}

void tst_TextViewLayout::theCaretStopsBlinkingAfterAWhileWithoutInput() {
    if (QApplication::cursorFlashTime() <= 0)
        QSKIP("the desktop does not blink the caret");
    QVERIFY(f.Show(NumberedLines(50)));
    if (!f.View->hasFocus())
        QSKIP("the window did not get the focus");
    // A timeout of one flash period keeps the test short. After SetSelection the caret must be
    // blinking, and it must stop once this time has gone by without a key.
    f.View->SetBlinkTimeout(QApplication::cursorFlashTime());
    f.View->SetSelection(30, 30);
    QVERIFY(f.View->CaretBlinking());
    QTRY_VERIFY(!f.View->CaretBlinking());
    // Nothing wakes the idle view any more, and the caret stays shown: without the focus,
    // which hides it, its place looks otherwise.
    EventCount view;
    f.View->installEventFilter(&view);
    QTest::qWait(QApplication::cursorFlashTime());
    QCOMPARE(view.Timers, 0);
    const QRect caret = f.View->CaretRect();
    const QImage shown = f.View->viewport()->grab(caret).toImage();
    f.View->clearFocus();
    QVERIFY(f.View->viewport()->grab(caret).toImage() != shown);
    f.View->setFocus();
    // A key starts it again.
    QTest::keyClick(f.View.get(), Qt::Key_Right);
    QVERIFY(f.View->CaretBlinking());
}

void tst_TextViewLayout::selectedTextIsPaintedWithTheHighlight() {
    QVERIFY(f.Show(QStringLiteral("MMMM")));
    f.View->SetSelection(0, 2);
    const QImage image = f.View->viewport()->grab().toImage();
    const QColor highlight = f.View->palette().color(QPalette::Highlight);
    // One pixel in from the corner of a character's box is background and not letter, so its
    // colour tells whether the box is highlighted. The selection from 0 to 2 covers the first two
    // letters; the one at 3 is well outside.
    const QPoint inside = f.View->CharacterRect(0).topLeft() + QPoint(1, 1);
    const QPoint outside = f.View->CharacterRect(3).topLeft() + QPoint(1, 1);
    QCOMPARE(image.pixelColor(inside), highlight);
    QVERIFY(image.pixelColor(outside) != highlight);
}

void tst_TextViewLayout::editsAboveTheViewLeaveTheShownRowsInPlace_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("lines removed") << 0 << 21 << QString();
    QTest::newRow("lines inserted") << 7 << 0 << QStringLiteral("a\nb\nc\n");
    QTest::newRow("lines replaced") << 7 << 14 << QStringLiteral("x\ny\nz\nw\n");
    QTest::newRow("within a line") << 2 << 1 << QStringLiteral("xyz");
}

void tst_TextViewLayout::editsAboveTheViewLeaveTheShownRowsInPlace() {
    QFETCH(int, position);
    QFETCH(int, length);
    QFETCH(QString, inserted);
    QVERIFY(f.Show(NumberedLines(1000)));
    f.View->verticalScrollBar()->setValue(500);
    f.Paint();
    const qsizetype first = f.View->FirstVisiblePosition();
    const QString shown = f.View->Buffer().Text(first, 20);
    f.View->Replace(position, length, inserted);
    f.Paint();
    QCOMPARE(f.View->Buffer().Text(f.View->FirstVisiblePosition(), 20), shown);
    // The edits lie near the start, far above the rows shown, so the text in view keeps its look
    // but changes its position by the difference in length: replacing 14 characters by 8 moves it
    // by -6.
    QCOMPARE(f.View->FirstVisiblePosition(), first - length + inserted.size());
}

void tst_TextViewLayout::aSelectedLineBreakIsPaintedAfterItsLine() {
    QVERIFY(f.Show(QStringLiteral("ab\n\ncd")));
    const QColor highlight = f.View->palette().color(QPalette::Highlight);
    const auto highlighted = [this, highlight](qsizetype position) {
        const QImage image = f.View->viewport()->grab().toImage();
        return image.pixelColor(f.View->CharacterRect(position).topLeft() + QPoint(1, 1)) ==
               highlight;
    };
    // The breaks are at 2 and 3, the second being all there is of the empty line. A selection up
    // to 2 ends before the first break; one up to 4 takes in both, so the empty line has to show a
    // mark too.
    f.View->SetSelection(0, 2);
    QVERIFY(!highlighted(2));
    f.View->SetSelection(0, 4);
    QVERIFY(highlighted(2));
    QVERIFY(highlighted(3));
}

void tst_TextViewLayout::aSelectedLineBreakOfARightToLeftLineIsPaintedAtItsLeft() {
    // Hebrew first, so the line reads from the right; the Latin run at its logical end stands
    // at its left, where the line ends visually.
    QVERIFY(f.Show(QString::fromUtf8("\xd7\x90\xd7\x91 cd\nx")));
    const QColor highlight = f.View->palette().color(QPalette::Highlight);
    const QColor base = f.View->palette().color(QPalette::Base);
    const int y = f.View->CharacterRect(0).center().y();
    const auto leftmost = [y](const QImage& image, const QColor& unlike) {
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != unlike)
                return x;
        return -1;
    };
    const int ink = leftmost(f.View->viewport()->grab().toImage(), base);
    QVERIFY(ink > f.View->viewport()->width() / 2); // the line reads from the right edge
    // The break is at 5, so a selection up to 6 includes it. Its mark belongs left of the line,
    // beyond the d; the pixel tested is half a blank to the left of the leftmost ink, measured
    // before the selection was made.
    f.View->SetSelection(0, 6);
    const int blank = QFontMetrics(f.View->font()).horizontalAdvance(QLatin1Char(' '));
    QCOMPARE(f.View->viewport()->grab().toImage().pixelColor(ink - blank / 2, y), highlight);
}

void tst_TextViewLayout::rowsInFallbackFontsKeepTheBaselineAndTheirOwnBox_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("fallback");
    const struct {
        const char* name;
        const char* sample;
        const char* fallback;
    } samples[] = {
        {"CJK", "\u6f22\u5b57\u304b\u306a\u4ea4\u3058\u308a", "Noto Sans CJK SC"},
        {"Hangul", "\ud55c\uad6d\uc5b4", "Noto Sans CJK KR"},
        {"Thai", "\u0e24\u0e14\u0e39\u0e1d\u0e19 \u0e1b\u0e31\u0e48\u0e19\u0e1b\u0e48\u0e27\u0e19",
         "Loma"},
        {"emoji", "\U0001F600\U0001F44D\U0001F389", "Noto Color Emoji"},
        {"stacked marks", "x\u0327\u0303\u0302\u0303\u0302 a\u0323\u0302\u0303", ""},
    };
    for (const auto& [family, points] : {std::pair(QStringLiteral("DejaVu Sans Mono"), 9),
                                         std::pair(QStringLiteral("DejaVu Sans Mono"), 10),
                                         std::pair(QStringLiteral("Noto Sans Mono"), 16)})
        for (const auto& sample : samples)
            QTest::addRow("%s in %s %d", sample.name, qPrintable(family), points)
                << family << points << QString::fromUtf8(sample.sample)
                << QString::fromLatin1(sample.fallback);
}

void tst_TextViewLayout::rowsInFallbackFontsKeepTheBaselineAndTheirOwnBox() {
    QFETCH(QString, family);
    QFETCH(int, points);
    QFETCH(QString, sample);
    QFETCH(QString, fallback);
    for (const QString& needed : {family, fallback})
        if (!needed.isEmpty() && !QFontDatabase::hasFamily(needed))
            QSKIP(qPrintable(needed + QStringLiteral(" is missing: scripts/install-deps")));
    // Capitals with marks above and letters with descenders, in the rows around the sample.
    const QString marked = QString::fromUtf8("\u00c2\u00ca\u00ce\u00d4\u00c5 gjpqy");
    const QString sampled = QStringLiteral("Hg ") + sample + QStringLiteral(" gH");
    int rowHeight = 0;
    // Loads the lines and returns a picture of the view, without the caret. It also sets
    // rowHeight, which row() reads by reference, so a picture has to be taken before rows are cut
    // from it. Calls share one view: positions asked for afterwards belong to the text shown last.
    const auto shown = [&](const QStringList& lines, int selectedLine = -1) {
        if (!f.Show(lines.join(u'\n')))
            return QImage();
        f.View->setFont(QFont(family, points));
        f.View->clearFocus();
        rowHeight = QFontMetrics(f.View->font()).lineSpacing();
        if (selectedLine >= 0) {
            const qsizetype start = f.View->Buffer().LineStart(selectedLine);
            f.View->SetSelection(start, start + f.View->Buffer().LineLength(selectedLine));
        }
        return f.View->viewport()->grab().toImage();
    };
    const auto row = [&rowHeight](const QImage& image, int index) {
        return image.copy(0, index * rowHeight, image.width(), rowHeight);
    };
    const QImage all = shown({marked, sampled, marked});
    QVERIFY(!all.isNull());
    // A selected row is highlighted within its own box: the sample's row shows the same with a
    // row beside it selected, and the rows beside it show the same with it selected.
    QCOMPARE(row(shown({marked, sampled, marked}, 0), 1), row(all, 1));
    QCOMPARE(row(shown({marked, sampled, marked}, 2), 1), row(all, 1));
    const QImage selected = shown({marked, sampled, marked}, 1);
    QCOMPARE(row(selected, 0), row(all, 0));
    QCOMPARE(row(selected, 2), row(all, 2));
    // Its H stands on the baseline of a row of the font alone.
    const QRect letter = f.View->CharacterRect(f.View->Buffer().LineStart(1));
    // Searches a row from the bottom up within the width of the H. In the row above, the same
    // columns hold its first capital, so both answers are the height of a baseline, counted from
    // the row's top; -1 means no dark pixel.
    const auto lowestInk = [&](int index) {
        const QImage image = row(all, index);
        for (int y = image.height() - 1; y >= 0; --y)
            for (int x = letter.left(); x <= letter.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return y;
        return -1;
    };
    // Its H stands on the baseline, as the capitals of the row above it do.
    QVERIFY(lowestInk(1) > 0);
    QCOMPARE(lowestInk(1), lowestInk(0));
    // Between empty rows, its glyphs reach out of the row no further than the font's own do.
    const auto reach = [&](const QString& text, qsizetype from, qsizetype to) {
        const QImage image = shown({QString(), text, QString()});
        const int left = f.View->CharacterRect(f.View->Buffer().LineStart(1) + from).left();
        const int right = f.View->CharacterRect(f.View->Buffer().LineStart(1) + to).left();
        int above = 0;
        int below = 0;
        for (int y = 0; y < 3 * rowHeight; ++y)
            for (int x = left; x < right; ++x)
                if (qGray(image.pixel(x, y)) < 250) {
                    // With rows of 20 pixels the text is on 20 to 39. Ink at y 18 reaches 20 - 18
                    // = 2 pixels above the row, ink at 40 reaches 40 - 40 + 1 = 1 pixel below. Ink
                    // inside the row gives 0 or less, and qMax then keeps what it has.
                    above = qMax(above, rowHeight - y);
                    below = qMax(below, y - 2 * rowHeight + 1);
                }
        return std::pair(above, below);
    };
    const auto [ownAbove, ownBelow] = reach(marked, 0, marked.size());
    const auto [sampleAbove, sampleBelow] = reach(sampled, 3, 3 + sample.size());
    QVERIFY2(sampleAbove <= ownAbove && sampleBelow <= ownBelow,
             qPrintable(QStringLiteral("%1 and %2 pixels beyond the row, the font's own %3 and %4")
                            .arg(sampleAbove)
                            .arg(sampleBelow)
                            .arg(ownAbove)
                            .arg(ownBelow)));
}

void tst_TextViewLayout::theFontsOwnGlyphsAreDrawnWhole_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::newRow("DejaVu Sans Mono 9") << QStringLiteral("DejaVu Sans Mono") << 9;
    QTest::newRow("DejaVu Sans Mono 10") << QStringLiteral("DejaVu Sans Mono") << 10;
    QTest::newRow("Noto Sans Mono 16") << QStringLiteral("Noto Sans Mono") << 16;
}

void tst_TextViewLayout::theFontsOwnGlyphsAreDrawnWhole() {
    QFETCH(QString, family);
    QFETCH(int, points);
    if (!QFontDatabase::hasFamily(family))
        QSKIP(qPrintable(family + QStringLiteral(" is missing: scripts/install-deps")));
    // Capitals with marks may reach above the font's ascent, descenders below its descent.
    const QString text = QString::fromUtf8("\u00c2\u00ca\u00ce\u00d4\u00db\u00c5 gjpqy \u00c7");
    // The text stands between empty rows, so whatever its glyphs draw above and below their own
    // row lies in the three rows compared, and would be missed there if it were cut off.
    QVERIFY(f.Show(u'\n' + text + u'\n'));
    f.View->setFont(QFont(family, points));
    f.View->clearFocus();
    // Images are equal only if their formats are too, so both are brought to RGB32.
    const QImage ours = f.View->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The same row as QTextLayout draws it alone, on the second row.
    QImage theirs(ours.size(), QImage::Format_RGB32);
    theirs.fill(f.View->palette().color(QPalette::Base));
    QPainter painter(&theirs);
    painter.setPen(f.View->palette().color(QPalette::Text));
    QTextLayout layout(text, f.View->font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    const QFontMetrics metrics(f.View->font());
    // The layout puts its baseline line.ascent() below the point given, while the view's is one
    // row down plus the font's ascent. With a spacing of 20, an ascent of 15 and a line ascent of
    // 17, drawing starts at y 18, and 18 + 17 gives 35, the same as 20 + 15.
    layout.draw(&painter, QPointF(f.View->CharacterRect(1).x(),
                                  metrics.lineSpacing() + metrics.ascent() - line.ascent()));
    painter.end();
    const int rows = 3 * metrics.lineSpacing();
    QCOMPARE(ours.copy(0, 0, ours.width(), rows), theirs.copy(0, 0, ours.width(), rows));
}

// With Qt Widgets in use, QTEST_MAIN creates the QApplication the views need. The moc file is
// included below because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(tst_TextViewLayout)
#include "tst_TextViewLayout.moc"

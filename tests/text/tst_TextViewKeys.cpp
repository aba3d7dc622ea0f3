/*
 * Drives a TextView with simulated keys and checks the caret, selection, text, scroll position,
 * clipboard and signals that follow. A test loads its text with Show, may place the caret with
 * SetSelection, sends keys and reads the state back from the view. The tests share one fixture, so
 * Show has to come before the view is used. The _data slots fill the table for the slot of the
 * same name, which runs once per row. Positions are UTF-16 indexes, so one character on the screen
 * may span several of them.
 */
#include "ViewFixture.h"
#include "platform/KeyCodes.h"

#include <QClipboard>
#include <QSignalSpy>
#include <QTextLayout>

namespace {
// One code point that takes two UTF-16 units. Between a and b it fills positions 1 and 2, and b is
// at 3; a caret at 2 would split it.
const QString Grinning = QString::fromUcs4(U"\U0001F600");
}

class tst_TextViewKeys : public QObject {
    Q_OBJECT
    ViewFixture f;

    // The click goes to the view and not to its viewport. With a modifier, QTest also sends the
    // modifier key itself, which matters where key events are counted: Shift with A is two key
    // presses.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(f.View.get(), key, modifiers);
    }

private Q_SLOTS:
    void aKeyMovesTheCaret_data();
    void aKeyMovesTheCaret();
    void aKeyEditsTheText_data();
    void aKeyEditsTheText();
    void homeAndEndGoByVisualRow();
    void homeEndAndDownVisitEveryRowWhereALongLineIsCut();
    void upAndDownKeepTheColumn();
    void pageDownAndUpMoveAScreenful();
    void pageDownAndUpMoveTheScrollBarWithTheView_data();
    void pageDownAndUpMoveTheScrollBarWithTheView();
    void theCaretIsKeptInView();
    void undoAndRedoKeys_data();
    void undoAndRedoKeys();
    void typingInOnePlaceIsOneUndoStep();
    void movingTheCaretStartsANewUndoStep();
    void typedLinesAreUndoneOneAtATime();
    void aPauseInTypingStartsANewUndoStep_data();
    void aPauseInTypingStartsANewUndoStep();
    void aPasteOrACommandStartsANewUndoStep_data();
    void aPasteOrACommandStartsANewUndoStep();
    void clipboardKeys();
    void reservedShortcutsDoNothingInTheView();
    void keyDownReportsEveryKey();
    void changeFollowsEveryEdit();
    void rightToLeftLinesMoveVisually();
};

// Anchor and caret before the key, then the two expected after it. Key and modifiers are stored as
// int and cast back in the test; a column's type and the type its QFETCH asks for must be the
// same, or the fetch fails at run time.
void tst_TextViewKeys::aKeyMovesTheCaret_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("newAnchor");
    QTest::addColumn<int>("newCaret");
    const QString pair = u'a' + Grinning + u'b';
    // The e at 1 carries two combining marks at 2 and 3, and b is at 4. The three units are one
    // cluster, so a step right from 1 has to land on 4.
    const QString marks = QStringLiteral("ae\u0301\u0302b");
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("right over a surrogate pair")
        << pair << 1 << 1 << int(Qt::Key_Right) << none << 3 << 3;
    QTest::newRow("left over a surrogate pair")
        << pair << 3 << 3 << int(Qt::Key_Left) << none << 1 << 1;
    QTest::newRow("right over combining marks")
        << marks << 1 << 1 << int(Qt::Key_Right) << none << 4 << 4;
    QTest::newRow("left over combining marks")
        << marks << 4 << 4 << int(Qt::Key_Left) << none << 1 << 1;
    QTest::newRow("right across a line break")
        << "ab\ncd" << 2 << 2 << int(Qt::Key_Right) << none << 3 << 3;
    QTest::newRow("left across a line break")
        << "ab\ncd" << 3 << 3 << int(Qt::Key_Left) << none << 2 << 2;
    QTest::newRow("left at the start") << "ab" << 0 << 0 << int(Qt::Key_Left) << none << 0 << 0;
    QTest::newRow("right at the end") << "ab" << 2 << 2 << int(Qt::Key_Right) << none << 2 << 2;
    // A word step to the right stops at the start of the next word, past the blank: from 0 to 4,
    // not to 3 where the first word ends.
    QTest::newRow("ctrl+right to the next word")
        << "one two three" << 0 << 0 << int(Qt::Key_Right) << ctrl << 4 << 4;
    QTest::newRow("ctrl+left to the word before")
        << "one two three" << 8 << 8 << int(Qt::Key_Left) << ctrl << 4 << 4;
    QTest::newRow("ctrl+right across a line break")
        << "one\ntwo" << 3 << 3 << int(Qt::Key_Right) << ctrl << 4 << 4;
    QTest::newRow("home") << "ab\ncdef" << 5 << 5 << int(Qt::Key_Home) << none << 3 << 3;
    QTest::newRow("end") << "ab\ncdef" << 3 << 3 << int(Qt::Key_End) << none << 7 << 7;
    QTest::newRow("ctrl+home") << "ab\ncdef" << 5 << 5 << int(Qt::Key_Home) << ctrl << 0 << 0;
    QTest::newRow("ctrl+end") << "ab\ncdef" << 1 << 1 << int(Qt::Key_End) << ctrl << 7 << 7;
    QTest::newRow("down") << "abc\ndef" << 1 << 1 << int(Qt::Key_Down) << none << 5 << 5;
    QTest::newRow("up") << "abc\ndef" << 6 << 6 << int(Qt::Key_Up) << none << 2 << 2;
    // With no row below, Down runs to the end of the text, 7, instead of staying at 5. Up on the
    // first row likewise runs to 0.
    QTest::newRow("down on the last row")
        << "abc\ndef" << 5 << 5 << int(Qt::Key_Down) << none << 7 << 7;
    QTest::newRow("up on the first row")
        << "abc\ndef" << 2 << 2 << int(Qt::Key_Up) << none << 0 << 0;
    QTest::newRow("shift+right selects")
        << "abc" << 0 << 0 << int(Qt::Key_Right) << shift << 0 << 1;
    QTest::newRow("shift+left selects") << "abc" << 2 << 2 << int(Qt::Key_Left) << shift << 2 << 1;
    QTest::newRow("shift+end selects") << "abc\nd" << 1 << 1 << int(Qt::Key_End) << shift << 1 << 3;
    QTest::newRow("shift+home selects") << "abc" << 2 << 2 << int(Qt::Key_Home) << shift << 2 << 0;
    QTest::newRow("shift+down selects")
        << "abc\ndef" << 1 << 1 << int(Qt::Key_Down) << shift << 1 << 5;
    QTest::newRow("shift+ctrl+end selects")
        << "abc\ndef" << 1 << 1 << int(Qt::Key_End) << (shift | ctrl) << 1 << 7;
    QTest::newRow("shift+ctrl+right selects")
        << "one two" << 0 << 0 << int(Qt::Key_Right) << (shift | ctrl) << 0 << 4;
    QTest::newRow("shift+up selects") << "abc\ndef" << 5 << 5 << int(Qt::Key_Up) << shift << 5 << 1;
    QTest::newRow("shift+ctrl+left selects")
        << "one two" << 7 << 7 << int(Qt::Key_Left) << (shift | ctrl) << 7 << 4;
    QTest::newRow("shift+ctrl+home selects")
        << "abc\ndef" << 5 << 5 << int(Qt::Key_Home) << (shift | ctrl) << 5 << 0;
    QTest::newRow("shift+page up selects")
        << "abc\ndef" << 6 << 6 << int(Qt::Key_PageUp) << shift << 6 << 0;
    QTest::newRow("shift+right over a surrogate pair")
        << pair << 1 << 1 << int(Qt::Key_Right) << shift << 1 << 3;
    QTest::newRow("shift extends a selection")
        << "abcd" << 0 << 2 << int(Qt::Key_Right) << shift << 0 << 3;
    // A plain arrow collapses a selection to its edge on that side and takes no step of its own.
    // The selection runs from 1 to 3 with the caret at 1, and Right gives 3, not 2. The direction
    // in which it was made does not count.
    QTest::newRow("right leaves a selection at its end")
        << "abcd" << 3 << 1 << int(Qt::Key_Right) << none << 3 << 3;
    QTest::newRow("left leaves a selection at its start")
        << "abcd" << 1 << 3 << int(Qt::Key_Left) << none << 1 << 1;
}

void tst_TextViewKeys::aKeyMovesTheCaret() {
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, newAnchor);
    QFETCH(int, newCaret);
    QVERIFY(f.Show(text));
    f.View->SetSelection(anchor, caret);
    Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.View->Anchor(), newAnchor);
    QCOMPARE(f.View->Caret(), newCaret);
    QCOMPARE(f.View->Text(), text);
}

// A key of 0 stands for no key: the test then types the string in the typed column. The new caret
// is also the anchor expected, so no selection may be left after an edit.
void tst_TextViewKeys::aKeyEditsTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<int>("newCaret");
    QTest::newRow("backspace joins lines") << "ab\ncd" << 3 << 3 << int(Qt::Key_Backspace) << ""
                                           << "abcd" << 2;
    QTest::newRow("delete joins lines") << "ab\ncd" << 2 << 2 << int(Qt::Key_Delete) << ""
                                        << "abcd" << 2;
    // Backspace takes the line feed at 2 and leaves the carriage return at 1, which is a character
    // of its line. The two are not treated as one break.
    QTest::newRow("backspace keeps a carriage return")
        << "a\r\nb" << 3 << 3 << int(Qt::Key_Backspace) << ""
        << "a\rb" << 2;
    QTest::newRow("backspace takes a surrogate pair")
        << u'a' + Grinning << 3 << 3 << int(Qt::Key_Backspace) << ""
        << "a" << 1;
    QTest::newRow("delete takes a whole cluster")
        << "ae\u0301b" << 1 << 1 << int(Qt::Key_Delete) << ""
        << "ab" << 1;
    QTest::newRow("backspace at the start") << "ab" << 0 << 0 << int(Qt::Key_Backspace) << ""
                                            << "ab" << 0;
    QTest::newRow("delete at the end") << "ab" << 2 << 2 << int(Qt::Key_Delete) << ""
                                       << "ab" << 2;
    QTest::newRow("backspace removes the selection")
        << "abcd" << 1 << 3 << int(Qt::Key_Backspace) << ""
        << "ad" << 1;
    QTest::newRow("delete removes the selection") << "abcd" << 3 << 1 << int(Qt::Key_Delete) << ""
                                                  << "ad" << 1;
    QTest::newRow("tab inserts a tab") << "ab" << 1 << 1 << int(Qt::Key_Tab) << ""
                                       << "a\tb" << 2;
    QTest::newRow("return inserts a line break") << "ab" << 1 << 1 << int(Qt::Key_Return) << ""
                                                 << "a\nb" << 2;
    QTest::newRow("enter inserts a line break") << "ab" << 1 << 1 << int(Qt::Key_Enter) << ""
                                                << "a\nb" << 2;
    QTest::newRow("typing inserts at the caret") << "ab" << 1 << 1 << 0 << "xy"
                                                 << "axyb" << 3;
    QTest::newRow("typing replaces the selection") << "abcd" << 1 << 3 << 0 << "x"
                                                   << "axd" << 2;
}

void tst_TextViewKeys::aKeyEditsTheText() {
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(QString, newText);
    QFETCH(int, newCaret);
    QVERIFY(f.Show(text));
    f.View->SetSelection(anchor, caret);
    if (key != 0)
        Press(Qt::Key(key));
    else
        QTest::keyClicks(f.View.get(), typed);
    QCOMPARE(f.View->Text(), newText);
    QCOMPARE(f.View->Caret(), newCaret);
    QCOMPARE(f.View->Anchor(), newCaret);
}

// The text is one line shown as several rows. Home and End work on the row that holds the caret
// and not on the line; firstEnd below line.size() shows that End did not run through to the line's
// end.
void tst_TextViewKeys::homeAndEndGoByVisualRow() {
    const QString line = LongLine(200);
    QVERIFY(f.Show(line, 200, 300));
    f.View->SetSelection(0, 0);
    Press(Qt::Key_End);
    const qsizetype firstEnd = f.View->Caret();
    QVERIFY(firstEnd > 0 && firstEnd < line.size());
    Press(Qt::Key_Down);
    Press(Qt::Key_Home);
    const qsizetype secondStart = f.View->Caret();
    // End on a wrapped row stops before the row's last character, since the position after it
    // already belongs to the next row. So the second row starts beyond firstEnd and not at it.
    QVERIFY(secondStart > firstEnd);
    QCOMPARE(f.View->CharacterRect(secondStart).x(), f.View->CharacterRect(0).x());
    QCOMPARE(f.View->CharacterRect(secondStart).y(), f.RowHeight());
    Press(Qt::Key_End);
    QVERIFY(f.View->Caret() > secondStart);
    QCOMPARE(f.View->CaretRect().y(), f.RowHeight());
}

// Compares the view with a plain QTextLayout near positions where the long line may be cut into
// pieces. A cut must not show: rows have to start and end where an uncut layout puts them. Both
// count positions from the start of the same line, so they compare directly.
void tst_TextViewKeys::homeEndAndDownVisitEveryRowWhereALongLineIsCut() {
    // A line of megabytes in a window of the default size, laid out in pieces of some
    // thousand characters.
    const QString line = Words(2400 * 1000);
    // A short text is enough to read the blank left of the text. It is measured before the long
    // line goes in, and taken off the width twice below, for both sides.
    QVERIFY(f.Show(QStringLiteral("x"), 800, 600));
    const qreal margin = f.View->CharacterRect(0).x();
    f.View->SetText(line);
    // Its first rows, as QTextLayout wraps them; the last one or two may wrap otherwise in the
    // whole line.
    const QString start = line.left(20000);
    QTextLayout layout(start, f.View->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // The width given to a row decides how much text it takes and so where the next one starts; it
    // must be set before the next createLine. An invalid row marks the end of the text.
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine())
        row.setLineWidth(f.View->viewport()->width() - 2 * margin);
    layout.endLayout();
    for (int cut : {4096, 8192, 12288}) {
        const int around = layout.lineForTextPosition(cut).lineNumber();
        f.View->SetSelection(layout.lineAt(around - 2).textStart(),
                             layout.lineAt(around - 2).textStart());
        for (int row = around - 2; row <= around + 2; ++row) {
            const QTextLine shown = layout.lineAt(row);
            const int end = shown.textStart() + shown.textLength();
            QCOMPARE(f.View->Caret(), shown.textStart());
            Press(Qt::Key_End);
            // The end computed here is the start of the next row, so End is expected one cursor
            // position before it: a row at 90 with 85 characters ends at 175, and End gives 174 if
            // its last character is a single unit.
            QCOMPARE(f.View->Caret(), layout.previousCursorPosition(end));
            Press(Qt::Key_Down);
            Press(Qt::Key_Home);
        }
    }
}

// The lines start at 0, 7 and 10. Down from column 5 is cut short at 9, the end of "ab", yet the
// next Down reaches 15, column 5 again: the wanted column outlives a row too short for it. Two Ups
// lead back to 5.
void tst_TextViewKeys::upAndDownKeepTheColumn() {
    QVERIFY(f.Show(QStringLiteral("abcdef\nab\nabcdef")));
    f.View->SetSelection(5, 5);
    Press(Qt::Key_Down);
    QCOMPARE(f.View->Caret(), 9);
    Press(Qt::Key_Down);
    QCOMPARE(f.View->Caret(), 15);
    Press(Qt::Key_Up);
    Press(Qt::Key_Up);
    QCOMPARE(f.View->Caret(), 5);
}

void tst_TextViewKeys::pageDownAndUpMoveAScreenful() {
    QVERIFY(f.Show(NumberedLines(1000)));
    const int page = f.View->VisibleRows();
    Press(Qt::Key_PageDown);
    QCOMPARE(f.View->Buffer().LineOf(f.View->Caret()), page);
    QCOMPARE(f.View->TopRow().Line, page);
    Press(Qt::Key_PageDown, Qt::ShiftModifier);
    QCOMPARE(f.View->Buffer().LineOf(f.View->Caret()), 2 * page);
    QCOMPARE(f.View->Buffer().LineOf(f.View->Anchor()), page);
    Press(Qt::Key_PageUp);
    Press(Qt::Key_PageUp);
    QCOMPARE(f.View->Caret(), 0);
    QCOMPARE(f.View->TopRow().Line, 0);
}

void tst_TextViewKeys::pageDownAndUpMoveTheScrollBarWithTheView_data() {
    QTest::addColumn<bool>("fromTheEnd");
    QTest::addColumn<int>("presses");
    QTest::newRow("two page downs from the start") << false << 2;
    QTest::newRow("three page ups from the end") << true << 3;
}

void tst_TextViewKeys::pageDownAndUpMoveTheScrollBarWithTheView() {
    QFETCH(bool, fromTheEnd);
    QFETCH(int, presses);
    QVERIFY(f.Show(NumberedLines(300)));
    QTRY_VERIFY(!f.View->RefiningEstimate());
    if (fromTheEnd)
        Press(Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < presses; ++i)
        Press(fromTheEnd ? Qt::Key_PageUp : Qt::Key_PageDown);
    const qsizetype shown = f.View->TopRow().Line;
    // The view must stand strictly between the two ends. At an end the bar would be at its limit
    // and could agree with the view whatever the paging did to it.
    QVERIFY(shown > 0 && shown < 300 - f.View->VisibleRows());
    // Lines of one row each: the thumb stands at the number of rows above the view.
    QCOMPARE(f.View->verticalScrollBar()->value(), int(shown));
}

void tst_TextViewKeys::theCaretIsKeptInView() {
    QVERIFY(f.Show(NumberedLines(1000)));
    Press(Qt::Key_End, Qt::ControlModifier);
    QVERIFY(!f.View->CaretRect().isEmpty());
    QCOMPARE(f.View->TopRow().Line, 1000 - f.View->VisibleRows());
    f.View->verticalScrollBar()->setValue(0);
    QVERIFY(f.View->CaretRect().isEmpty());
    QTest::keyClicks(f.View.get(), QStringLiteral("x"));
    QVERIFY(!f.View->CaretRect().isEmpty());
    Press(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(f.View->TopRow(), RowRef());
}

void tst_TextViewKeys::undoAndRedoKeys_data() {
    QTest::addColumn<int>("redoKey");
    QTest::addColumn<int>("redoModifiers");
    QTest::newRow("ctrl+shift+z") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("ctrl+y") << int(Qt::Key_Y) << int(Qt::ControlModifier);
}

void tst_TextViewKeys::undoAndRedoKeys() {
    QFETCH(int, redoKey);
    QFETCH(int, redoModifiers);
    QVERIFY(f.Show(QStringLiteral("ab")));
    f.View->SetSelection(2, 2);
    QTest::keyClicks(f.View.get(), QStringLiteral("cd"));
    Press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.View->Text(), QStringLiteral("ab"));
    Press(Qt::Key(redoKey), Qt::KeyboardModifiers(redoModifiers));
    QCOMPARE(f.View->Text(), QStringLiteral("abcd"));
    QCOMPARE(f.View->Caret(), 4);
}

// Typing and deleting are separate steps although they meet at the same place: the seven
// characters typed are one, the two Backspaces another. Loading the text with Show is no step, so
// after two undos nothing is left to undo.
void tst_TextViewKeys::typingInOnePlaceIsOneUndoStep() {
    QVERIFY(f.Show(QString()));
    QTest::keyClicks(f.View.get(), QStringLiteral("one two"));
    Press(Qt::Key_Backspace);
    Press(Qt::Key_Backspace);
    QCOMPARE(f.View->Text(), QStringLiteral("one t"));
    Press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.View->Text(), QStringLiteral("one two"));
    Press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.View->Text(), QString());
    QVERIFY(!f.View->CanUndo());
}

// Left and Right bring the caret back to 2, where the typing had stopped, but the run is broken
// all the same. It is not enough that the new letters follow on the old ones.
void tst_TextViewKeys::movingTheCaretStartsANewUndoStep() {
    QVERIFY(f.Show(QString()));
    QTest::keyClicks(f.View.get(), QStringLiteral("ab"));
    Press(Qt::Key_Left);
    Press(Qt::Key_Right);
    QTest::keyClicks(f.View.get(), QStringLiteral("cd"));
    Press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.View->Text(), QStringLiteral("ab"));
}

void tst_TextViewKeys::typedLinesAreUndoneOneAtATime() {
    QVERIFY(f.Show(QString()));
    for (const QString& line :
         {QStringLiteral("one two"), QStringLiteral(""), QStringLiteral("three four")}) {
        QTest::keyClicks(f.View.get(), line);
        Press(Qt::Key_Return);
    }
    QTest::keyClicks(f.View.get(), QStringLiteral("five"));
    // Return ends a step and belongs to the line it closes. The steps are "one two" with its
    // break, the lone break of the blank line, "three four" with its break, and "five"; the list
    // holds what remains as they are undone from the last to the first.
    const QStringList undone = {"one two\n\nthree four\n", "one two\n\n", "one two\n", ""};
    for (const QString& text : undone) {
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.View->Text(), text);
    }
    QVERIFY(!f.View->CanUndo());
}

// The limit is 1000 milliseconds and counts as a pause itself: after 999 the two words are one
// step, after 1000 two. The list holds the text expected after each undo.
void tst_TextViewKeys::aPauseInTypingStartsANewUndoStep_data() {
    QTest::addColumn<qint64>("pause");
    QTest::addColumn<QStringList>("undone");
    QTest::newRow("under a second") << qint64(999) << QStringList{""};
    QTest::newRow("a second") << qint64(1000) << QStringList{"one", ""};
    QTest::newRow("a minute") << qint64(60 * 1000) << QStringList{"one", ""};
}

void tst_TextViewKeys::aPauseInTypingStartsANewUndoStep() {
    QFETCH(qint64, pause);
    QFETCH(QStringList, undone);
    QVERIFY(f.Show(QString()));
    qint64 now = 0;
    // The view takes the time from this function, so the test makes a pause by adding to now
    // instead of waiting. Within a word the clock stands still, which keeps its letters in one
    // step however slow the run is.
    f.View->SetClock([&now] { return now; });
    QTest::keyClicks(f.View.get(), QStringLiteral("one"));
    now += pause;
    QTest::keyClicks(f.View.get(), QStringLiteral(" two"));
    for (const QString& text : undone) {
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.View->Text(), text);
    }
    QVERIFY(!f.View->CanUndo());
}

void tst_TextViewKeys::aPasteOrACommandStartsANewUndoStep_data() {
    QTest::addColumn<bool>("paste");
    QTest::newRow("paste") << true;
    QTest::newRow("a command") << false;
}

// The P has to be a step of its own, joined neither to "ab" before it nor to "cd" typed right
// behind it. ReplaceSelection stands for an edit made by the program and not by a key.
void tst_TextViewKeys::aPasteOrACommandStartsANewUndoStep() {
    QFETCH(bool, paste);
    QVERIFY(f.Show(QString()));
    QGuiApplication::clipboard()->setText(QStringLiteral("P"));
    QTest::keyClicks(f.View.get(), QStringLiteral("ab"));
    if (paste)
        Press(Qt::Key_V, Qt::ControlModifier);
    else
        f.View->ReplaceSelection(u"P");
    QTest::keyClicks(f.View.get(), QStringLiteral("cd"));
    QCOMPARE(f.View->Text(), QStringLiteral("abPcd"));
    Press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.View->Text(), QStringLiteral("abP"));
    Press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.View->Text(), QStringLiteral("ab"));
    Press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.View->Text(), QString());
}

void tst_TextViewKeys::clipboardKeys() {
    QVERIFY(f.Show(QStringLiteral("one two")));
    QClipboard* clipboard = QGuiApplication::clipboard();
    f.View->SetSelection(0, 3);
    Press(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("one"));
    f.View->SetSelection(3, 7);
    Press(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral(" two"));
    QCOMPARE(f.View->Text(), QStringLiteral("one"));
    f.View->SetSelection(0, 0);
    Press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.View->Text(), QStringLiteral(" twoone"));
    QCOMPARE(f.View->Caret(), 4);
    Press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.View->SelStart(), 0);
    QCOMPARE(f.View->SelLength(), 7);
}

// Before a key press Qt offers the key as a ShortcutOverride event. A widget that accepts it gets
// the key as ordinary input; left unaccepted, it can trigger a shortcut elsewhere in the window.
// So the view must not accept the reserved Ctrl+A, while it claims Ctrl+Z, which it handles itself
// and which is not in the list.
void tst_TextViewKeys::reservedShortcutsDoNothingInTheView() {
    QVERIFY(f.Show(QStringLiteral("abc")));
    f.View->SetReservedShortcuts({QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence(Qt::Key_F3)});
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(f.View.get(), &override);
    QVERIFY(!override.isAccepted());
    QKeyEvent own(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(f.View.get(), &own);
    QVERIFY(own.isAccepted());
    Press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.View->SelLength(), 0);
}

// Three signals come from two clicks: F3, then Shift, then A. F3 is reserved but still reported,
// as code 114. The first argument is the key code, the second the state of the modifiers.
void tst_TextViewKeys::keyDownReportsEveryKey() {
    QVERIFY(f.Show(QString()));
    f.View->SetReservedShortcuts({QKeySequence(Qt::Key_F3)});
    QSignalSpy keys(f.View.get(), &TextView::KeyDown);
    Press(Qt::Key_F3);
    Press(Qt::Key_A, Qt::ShiftModifier);
    // The shift key is pressed first and reported too.
    QCOMPARE(keys.size(), 3);
    QCOMPARE(keys[0][0].toInt(), 114);
    QCOMPARE(keys[1][0].toInt(), VirtualKeyCode(Qt::Key_Shift));
    QCOMPARE(keys[2][0].toInt(), VirtualKeyCode(Qt::Key_A));
    QCOMPARE(keys[2][1].toInt(), ShiftState(Qt::ShiftModifier));
}

// One signal per edit, not per character changed: two letters typed give 2, one undo of both gives
// 3, SetText gives 4. Moving the caret is no edit and leaves the count at 4.
void tst_TextViewKeys::changeFollowsEveryEdit() {
    QVERIFY(f.Show(QString()));
    QSignalSpy changes(f.View.get(), &TextView::Change);
    QTest::keyClicks(f.View.get(), QStringLiteral("ab"));
    QCOMPARE(changes.size(), 2);
    Press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(changes.size(), 3);
    f.View->SetText(QStringLiteral("new"));
    QCOMPARE(changes.size(), 4);
    Press(Qt::Key_Right);
    QCOMPARE(changes.size(), 4);
}

// The arrows follow the screen and not the order of the text. In a line read from the right, Left
// goes on in the text, from 0 to 1, while the caret's x gets smaller; Right goes back to 0.
void tst_TextViewKeys::rightToLeftLinesMoveVisually() {
    // Hebrew is written from right to left: its first letter is at the right.
    const QString hebrew = QStringLiteral("\u05d0\u05d1\u05d2");
    QVERIFY(f.Show(hebrew));
    f.View->SetSelection(0, 0);
    const int start = f.View->CaretRect().x();
    Press(Qt::Key_Left);
    QCOMPARE(f.View->Caret(), 1);
    QVERIFY(f.View->CaretRect().x() < start);
    Press(Qt::Key_Right);
    QCOMPARE(f.View->Caret(), 0);
    // The line is laid out from the right edge.
    QVERIFY(start > f.View->viewport()->width() / 2);
}

QTEST_MAIN(tst_TextViewKeys)
#include "tst_TextViewKeys.moc"

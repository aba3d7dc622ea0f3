/*
 * Drives the text view with input method events and keys, then checks its text, caret, undo steps,
 * painting and answers to input method queries. Each test starts by loading text through the
 * shared fixture's Show, sets a selection, and sends events built by Compose and Commit straight
 * to the view. Caret drawing is checked by comparing grabbed images, and query answers by
 * comparing them with the view's own caret and text. Notifications are checked by a watch that
 * reads the focus object's answers at the moment the signal arrives.
 */
#include "ViewFixture.h"
#include "text/TextBoundaries.h"

#include <QInputMethodEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextCharFormat>

namespace {
// What the input method would read back each time the view tells it that something moved.
struct InputMethodWatch {
    // Four answers taken together. The defaulted equality compares each of them, so a change in a
    // single one, such as the rectangle after scrolling, makes two snapshots differ.
    struct Seen {
        QVariant CursorPosition, AnchorPosition, SurroundingText, CursorRectangle;
        friend bool operator==(const Seen&, const Seen&) = default;
    };
    QList<Seen> Told;
    QMetaObject::Connection Connection;

    // Asks whichever object has the focus, not a given view, so the view under test must hold the
    // focus for the answers to be its own.
    static Seen Now() {
        const auto ask = [](Qt::InputMethodQuery query) {
            return QInputMethod::queryFocusObject(query, QVariant());
        };
        return {ask(Qt::ImCursorPosition), ask(Qt::ImAnchorPosition), ask(Qt::ImSurroundingText),
                ask(Qt::ImCursorRectangle)};
    }
    InputMethodWatch() {
        // The answers are read inside the signal handler, so Told records what the view replied at
        // that moment, even if it changes its state afterwards.
        Connection =
            QObject::connect(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged,
                             [this] { Told.append(Now()); });
    }
    // The lambda holds this, and the connection has no receiver object whose destruction would end
    // it. Without the disconnect the application's input method would go on calling into a
    // destroyed watch, also after a check that returns early from the test.
    ~InputMethodWatch() { QObject::disconnect(Connection); }
};
} // namespace

class tst_TextViewInput : public QObject {
    Q_OBJECT
    ViewFixture f;

    // Delivery is synchronous, so the event can live on the caller's stack and the view has
    // handled it when Send returns.
    void Send(QInputMethodEvent& event) { QApplication::sendEvent(f.View.get(), &event); }
    // The input method's caret stands `caretAt` characters into the preedit, at its end if -1.
    void Compose(const QString& preedit, int caretAt = -1, bool caretShown = true) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        // The format covers the whole preedit. In a Cursor attribute the start is the caret's
        // place and the length tells whether it is visible, 0 meaning hidden. An empty preedit
        // gives a caret at 0 and ends the composing without committing anything.
        QInputMethodEvent event(
            preedit, {{QInputMethodEvent::TextFormat, 0, int(preedit.size()), underline},
                      {QInputMethodEvent::Cursor, caretAt < 0 ? int(preedit.size()) : caretAt,
                       caretShown ? 1 : 0, QVariant()}});
        Send(event);
    }
    void Commit(const QString& text, int replaceFrom = 0, int replaceLength = 0) {
        // The event carries no preedit, so a commit also ends any composing under way. replaceFrom
        // counts from the caret and may be negative; with the defaults nothing is replaced.
        QInputMethodEvent event;
        event.setCommitString(text, replaceFrom, replaceLength);
        Send(event);
    }
    QVariant Query(Qt::InputMethodQuery query) { return f.View->inputMethodQuery(query); }
    // Where the caret is drawn in the preedit: what differs from the same preedit drawn with
    // the input method's caret hidden. The preedit stays shown with its caret.
    QRect DrawnCaret(const QString& preedit, int caretAt) {
        // Both images show the same preedit with the same caret position, so the differing pixels
        // belong to the caret alone. Drawing the hidden one first leaves the visible state in
        // place for the caller's later queries.
        Compose(preedit, caretAt, false);
        const QImage hidden = f.View->viewport()->grab().toImage();
        Compose(preedit, caretAt, true);
        const QImage shown = f.View->viewport()->grab().toImage();
        // Starts null and grows by united one-pixel rectangles. If no pixel differs it stays null,
        // and since QRect::contains refuses a null rectangle, a caret that is not drawn at all
        // fails the callers' check. The result counts image pixels, which match logical ones at a
        // device pixel ratio of 1.
        QRect differs;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != hidden.pixel(x, y))
                    differs |= QRect(x, y, 1, 1);
        return differs;
    }
    static QString Describe(const QRect& drawn, const QRect& caret) {
        return QStringLiteral("drawn at %1,%2 %3x%4, the caret's rectangle %5,%6 %7x%8")
            .arg(drawn.x())
            .arg(drawn.y())
            .arg(drawn.width())
            .arg(drawn.height())
            .arg(caret.x())
            .arg(caret.y())
            .arg(caret.width())
            .arg(caret.height());
    }

private Q_SLOTS:
    void aPreeditIsShownAtTheCaretButNotInTheText();
    void theCaretStandsInThePreeditWhereTheInputMethodPutsIt_data();
    void theCaretStandsInThePreeditWhereTheInputMethodPutsIt();
    void aPreeditCaretOfNoLengthIsHidden();
    void theCaretFollowsAPreeditThatWraps();
    void aCommitInsertsAtTheCaret();
    void eachCommitIsUndoneOnItsOwn_data();
    void eachCommitIsUndoneOnItsOwn();
    void composingIsNoPauseInTyping();
    void aCommitReplacesTheSelection();
    void composingOverASelectionReplacesIt();
    void aCommitMayReplaceTextBeforeTheCaret();
    void theInputMethodLearnsTheCaretAndItsSurroundings_data();
    void theInputMethodLearnsTheCaretAndItsSurroundings();
    void theCursorRectangleIsTheCaret();
    void theSurroundingsOfAHugeLineAreAWindowOfIt();
    void everyAnswerComesFromOneWindowAroundTheCaret_data();
    void everyAnswerComesFromOneWindowAroundTheCaret();
    void theAnchorRectangleIsTheOtherEndOfTheSelection();
    void theInputMethodIsToldWhenTheCaretOrTheTextMoves_data();
    void theInputMethodIsToldWhenTheCaretOrTheTextMoves();
};

void tst_TextViewInput::aPreeditIsShownAtTheCaretButNotInTheText() {
    QVERIFY(f.Show(QStringLiteral("ab")));
    f.View->SetSelection(1, 1);
    const int before = f.View->CaretRect().x();
    // Taken before composing, as the reference that shows the preedit really is painted and does
    // not just move the caret's rectangle.
    const QImage plain = f.View->viewport()->grab().toImage();
    Compose(QStringLiteral("xyz"));
    QCOMPARE(f.View->Text(), QStringLiteral("ab"));
    QVERIFY(f.View->CaretRect().x() > before);
    QVERIFY(f.View->viewport()->grab().toImage() != plain);
    // An empty preedit cancels the composing, and the caret must return to where it stood in the
    // text.
    Compose(QString());
    QCOMPARE(f.View->CaretRect().x(), before);
}

void tst_TextViewInput::theCaretStandsInThePreeditWhereTheInputMethodPutsIt_data() {
    // The preedit is nihao, five letters, so the rows run from 0, before it, to 5, after it.
    QTest::addColumn<int>("caretAt");
    QTest::newRow("at the start") << 0;
    QTest::newRow("after two letters") << 2;
    QTest::newRow("before the last") << 4;
    QTest::newRow("at the end") << 5;
}

void tst_TextViewInput::theCaretStandsInThePreeditWhereTheInputMethodPutsIt() {
    QFETCH(int, caretAt);
    const QString preedit = QStringLiteral("nihao");
    QVERIFY(f.Show(QStringLiteral("ab")));
    f.View->SetSelection(1, 1);
    const int before = f.View->CaretRect().x();
    const QRect drawn = DrawnCaret(preedit, caretAt);
    const QRect caret = f.View->CaretRect();
    // For caretAt 2 this is the width of "ni", the distance the caret should stand to the right of
    // its place before composing. The check below allows one pixel, as the rectangle is in whole
    // pixels and the font's advance is not.
    const qreal into = QFontMetricsF(f.View->font()).horizontalAdvance(preedit.left(caretAt));
    QVERIFY2(qAbs(caret.x() - before - into) <= 1, qPrintable(QString::number(caret.x())));
    QVERIFY2(caret.contains(drawn), qPrintable(Describe(drawn, caret)));
    // CaretRect is relative to the viewport, while the input method expects coordinates of the
    // widget that answers, so the viewport's offset is added.
    QCOMPARE(Query(Qt::ImCursorRectangle).toRect(), caret.translated(f.View->viewport()->pos()));
    QCOMPARE(f.View->Text(), QStringLiteral("ab"));
    // Caret is an offset into the text, which the preedit is not part of; it stays at 1 wherever
    // the input method's caret stands.
    QCOMPARE(f.View->Caret(), 1);
}

void tst_TextViewInput::aPreeditCaretOfNoLengthIsHidden() {
    QVERIFY(f.Show(QStringLiteral("ab")));
    f.View->SetSelection(1, 1);
    Compose(QStringLiteral("nihao"), 2, false);
    // The view has the focus here, so a caret that was wrongly drawn would show in this image and
    // be missing from the one grabbed after clearFocus.
    const QImage focused = f.View->viewport()->grab().toImage();
    f.View->clearFocus(); // an unfocused view draws no caret
    QCOMPARE(f.View->viewport()->grab().toImage(), focused);
    // Once composing ends, the caret shows again.
    f.View->setFocus();
    // Without the focus back, the last two images would both lack a caret and could not differ.
    QVERIFY(f.View->hasFocus());
    Commit(QStringLiteral("\u4f60"));
    const QImage shown = f.View->viewport()->grab().toImage();
    f.View->clearFocus();
    QVERIFY(f.View->viewport()->grab().toImage() != shown);
}

void tst_TextViewInput::theCaretFollowsAPreeditThatWraps() {
    QVERIFY(f.Show(QStringLiteral("one two")));
    f.View->SetSelection(3, 3);
    // Seven characters twenty times make 140, enough to wrap. The caret goes to 137, just before
    // the last "hao", so it has to be drawn on a later row than the one where composing began.
    const QString preedit = QStringLiteral(" ni hao").repeated(20);
    const QRect drawn = DrawnCaret(preedit, int(preedit.size()) - 3);
    const QRect caret = f.View->CaretRect();
    // Rules out a caret left on the first row, which could still agree with a CaretRect that is
    // wrong in the same way.
    QVERIFY2(drawn.top() >= f.RowHeight(), qPrintable(Describe(drawn, caret)));
    QVERIFY2(caret.contains(drawn), qPrintable(Describe(drawn, caret)));
    QCOMPARE(Query(Qt::ImCursorRectangle).toRect(), caret.translated(f.View->viewport()->pos()));
}

void tst_TextViewInput::aCommitInsertsAtTheCaret() {
    QVERIFY(f.Show(QStringLiteral("ab")));
    f.View->SetSelection(1, 1);
    Compose(QStringLiteral("e"));
    Commit(QStringLiteral("\u00e9"));
    QCOMPARE(f.View->Text(), QStringLiteral("a\u00e9b"));
    QCOMPARE(f.View->Caret(), 2);
}

void tst_TextViewInput::eachCommitIsUndoneOnItsOwn_data() {
    // c commits, k types a key, p composes a preedit; the text after each Ctrl+Z
    QTest::addColumn<QStringList>("input");
    // Holds the expected text after each undo, newest step first. The list is also the exact
    // number of steps, since nothing may be left to undo after its last entry.
    QTest::addColumn<QStringList>("undone");
    const QString ni = QStringLiteral("\u4f60\u597d");
    const QString shi = QStringLiteral("\u4e16\u754c");
    QTest::newRow("two commits") << QStringList{"p:nihao", "c:" + ni, "p:shijie", "c:" + shi}
                                 << QStringList{ni, ""};
    QTest::newRow("two commits with no preedit")
        << QStringList{"c:\u00e9", "c:\u00e8"} << QStringList{"\u00e9", ""};
    QTest::newRow("typing after a commit") << QStringList{"c:" + ni, "k:ab"} << QStringList{ni, ""};
    // The text ends as "cafés". The first undo removes the s and gives "café"; the second removes
    // "caf" and the é together. The commit thus joins the typing before it, but typing after it
    // starts a new step.
    QTest::newRow("a commit closes the typing before it")
        << QStringList{"k:caf", "p:e", "c:\u00e9", "k:s"} << QStringList{"caf\u00e9", ""};
}

void tst_TextViewInput::eachCommitIsUndoneOnItsOwn() {
    QFETCH(QStringList, input);
    QFETCH(QStringList, undone);
    QVERIFY(f.Show(QString()));
    for (const QString& step : input) {
        // Drops the kind letter and the colon, so "p:nihao" composes nihao.
        const QString text = step.mid(2);
        if (step.startsWith(u'c'))
            Commit(text);
        else if (step.startsWith(u'p'))
            Compose(text);
        else
            QTest::keyClicks(f.View.get(), text);
    }
    for (const QString& text : undone) {
        QTest::keyClick(f.View.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.View->Text(), text);
    }
    QVERIFY(!f.View->CanUndo());
}

// Composing over a selection takes it away at once; however long the composing takes, its
// commit is one step with that.
void tst_TextViewInput::composingIsNoPauseInTyping() {
    QVERIFY(f.Show(QStringLiteral("abcd")));
    qint64 now = 0;
    // The view reads now by reference, so the test decides how much time passes. It moves on by
    // 600 after each of the five letters, 3000 in all before the commit.
    f.View->SetClock([&now] { return now; });
    f.View->SetSelection(1, 3);
    const QString pinyin = QStringLiteral("nihao");
    for (qsizetype letters = 1; letters <= pinyin.size(); ++letters) {
        Compose(pinyin.left(letters));
        now += 600;
    }
    Commit(QStringLiteral("\u4f60\u597d"));
    QCOMPARE(f.View->Text(), QStringLiteral("a\u4f60\u597dd"));
    // A single undo has to bring back "bc" as well as remove the commit. If the elapsed time split
    // the two, this would stop at "ad".
    QTest::keyClick(f.View.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.View->Text(), QStringLiteral("abcd"));
}

void tst_TextViewInput::aCommitReplacesTheSelection() {
    QVERIFY(f.Show(QStringLiteral("abcd")));
    // Selects "bc", with the anchor at 1 and the caret at 3. The commit takes its place, so the
    // caret ends one character after 1.
    f.View->SetSelection(1, 3);
    Commit(QStringLiteral("x"));
    QCOMPARE(f.View->Text(), QStringLiteral("axd"));
    QCOMPARE(f.View->Caret(), 2);
}

void tst_TextViewInput::composingOverASelectionReplacesIt() {
    QVERIFY(f.Show(QStringLiteral("abcd")));
    f.View->SetSelection(1, 3);
    Compose(QStringLiteral("e"));
    // The selection is gone from the text as soon as the preedit arrives, before anything is
    // committed.
    QCOMPARE(f.View->Text(), QStringLiteral("ad"));
    Commit(QStringLiteral("\u00e9"));
    QCOMPARE(f.View->Text(), QStringLiteral("a\u00e9d"));
    QTest::keyClick(f.View.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.View->Text(), QStringLiteral("abcd"));
}

void tst_TextViewInput::aCommitMayReplaceTextBeforeTheCaret() {
    QVERIFY(f.Show(QStringLiteral("abcd")));
    f.View->SetSelection(3, 3);
    // From the caret at 3, two back and two long is the range 1 to 3, "bc". The caret ends after
    // the inserted text, at 1 + 2 = 3.
    Commit(QStringLiteral("XY"), -2, 2);
    QCOMPARE(f.View->Text(), QStringLiteral("aXYd"));
    QCOMPARE(f.View->Caret(), 3);
}

void tst_TextViewInput::theInputMethodLearnsTheCaretAndItsSurroundings_data() {
    QTest::addColumn<int>("query");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("enabled") << int(Qt::ImEnabled) << QVariant(true);
    // The caret's line starts at offset 4, so the selection from 8 to 10 becomes anchor 4 and
    // cursor 6 within "two three". The absolute position alone counts from the start of the text
    // and stays 10.
    QTest::newRow("surrounding text") << int(Qt::ImSurroundingText) << QVariant("two three");
    QTest::newRow("cursor position") << int(Qt::ImCursorPosition) << QVariant(6);
    QTest::newRow("anchor position") << int(Qt::ImAnchorPosition) << QVariant(4);
    QTest::newRow("current selection") << int(Qt::ImCurrentSelection) << QVariant("th");
    QTest::newRow("absolute position") << int(Qt::ImAbsolutePosition) << QVariant(qsizetype(10));
    QTest::newRow("text before") << int(Qt::ImTextBeforeCursor) << QVariant("two th");
    QTest::newRow("text after") << int(Qt::ImTextAfterCursor) << QVariant("ree");
}

void tst_TextViewInput::theInputMethodLearnsTheCaretAndItsSurroundings() {
    QFETCH(int, query);
    QFETCH(QVariant, expected);
    QVERIFY(f.Show(QStringLiteral("one\ntwo three\nfour")));
    f.View->SetSelection(8, 10);
    QCOMPARE(Query(Qt::InputMethodQuery(query)), expected);
}

void tst_TextViewInput::theCursorRectangleIsTheCaret() {
    QVERIFY(f.Show(NumberedLines(10)));
    f.View->SetSelection(20, 20);
    const QRect caret = f.View->CaretRect();
    // Guards the comparison below, which an empty rectangle could also satisfy.
    QVERIFY(!caret.isEmpty());
    QCOMPARE(Query(Qt::ImCursorRectangle).toRect(), caret.translated(f.View->viewport()->pos()));
}

void tst_TextViewInput::theSurroundingsOfAHugeLineAreAWindowOfIt() {
    const QString line = LongLine(10 * 1000 * 1000);
    QVERIFY(f.Show(line));
    const qsizetype middle = line.size() / 2;
    f.View->SetSelection(middle, middle);
    const QString around = Query(Qt::ImSurroundingText).toString();
    const int at = Query(Qt::ImCursorPosition).toInt();
    QVERIFY(around.size() < 4096);
    // The text returned is checked in two parts, split at the reported cursor position. Both must
    // match the line on their side of the middle, so a window that is right but paired with a
    // wrong position fails.
    QCOMPARE(around.left(at), line.mid(middle - at, at));
    QCOMPARE(around.mid(at), line.mid(middle, around.size() - at));
}

void tst_TextViewInput::everyAnswerComesFromOneWindowAroundTheCaret_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("anchor");
    QTest::addColumn<qsizetype>("caret");
    const QString lines = QStringLiteral("one\ntwo three\nfour");
    const QString huge = LongLine(10 * 1000 * 1000);
    QString pairs = QString::fromUcs4(U"\U0001F600").repeated(2000);
    QTest::newRow("no selection") << lines << qsizetype(6) << qsizetype(6);
    QTest::newRow("a selection within the line") << lines << qsizetype(5) << qsizetype(9);
    QTest::newRow("a selection backwards") << lines << qsizetype(9) << qsizetype(5);
    // The anchor at 1 lies before the caret's line, which starts at 4. It is reported as 0, the
    // window's start, and the current selection is cut to "tw".
    QTest::newRow("a selection from the line before") << lines << qsizetype(1) << qsizetype(6);
    // The mirror case: the anchor at 16 lies past the line's end at 13, so it is reported as 9 and
    // the selection as "o three".
    QTest::newRow("a selection into the line after") << lines << qsizetype(16) << qsizetype(6);
    QTest::newRow("the caret at a line's end") << lines << qsizetype(13) << qsizetype(13);
    QTest::newRow("a huge selection") << huge << qsizetype(0) << qsizetype(huge.size() / 2);
    QTest::newRow("a huge selection backwards")
        << huge << qsizetype(huge.size()) << qsizetype(huge.size() / 2);
    // Each character takes two units, so pairs start at even offsets and 1001 falls inside one. A
    // window edge an even distance from there would split a pair too, unless it is moved.
    QTest::newRow("surrogate pairs at the window's edges")
        << pairs << qsizetype(1001) << qsizetype(1001);
}

// However far the selection reaches, the input method sees one bounded window of the caret's
// line; the positions, the selection and the texts on either side all agree with it.
void tst_TextViewInput::everyAnswerComesFromOneWindowAroundTheCaret() {
    QFETCH(QString, text);
    QFETCH(qsizetype, anchor);
    QFETCH(qsizetype, caret);
    QVERIFY(f.Show(text));
    f.View->SetSelection(anchor, caret);
    const QString around = Query(Qt::ImSurroundingText).toString();
    const int cursorAt = Query(Qt::ImCursorPosition).toInt();
    const int anchorAt = Query(Qt::ImAnchorPosition).toInt();
    // The window's start in the whole text, worked out from the cursor position reported. The
    // checks below build on it, so a wrong position shows up as text that does not match.
    const qsizetype from = caret - cursorAt;
    // Beyond the reach on either side, one more unit is allowed at each end, room to keep a
    // surrogate pair whole.
    QVERIFY(around.size() <= 2 * TextBoundaries::Reach + 2);
    QCOMPARE(Query(Qt::ImAbsolutePosition).value<qsizetype>(), caret);
    QCOMPARE(around, text.mid(from, around.size()));
    QVERIFY(!around.contains(u'\n'));
    // The front and back calls below need a character to look at. No row has an empty text, so
    // this check stops the test before them if the window is empty.
    QVERIFY(!around.isEmpty() || text.isEmpty());
    QVERIFY(!around.front().isLowSurrogate());
    QVERIFY(!around.back().isHighSurrogate());
    QCOMPARE(Query(Qt::ImTextBeforeCursor).toString(), around.left(cursorAt));
    QCOMPARE(Query(Qt::ImTextAfterCursor).toString(), around.mid(cursorAt));
    QVERIFY(anchorAt >= 0 && anchorAt <= around.size());
    // The anchor is where it is, or as near as the window allows.
    QCOMPARE(from + anchorAt, qBound(from, anchor, from + around.size()));
    // The anchor may lie on either side of the cursor, so the selection starts at the smaller of
    // the two. It is the part within the window, not the whole selection.
    QCOMPARE(Query(Qt::ImCurrentSelection).toString(),
             around.mid(qMin(cursorAt, anchorAt), qAbs(cursorAt - anchorAt)));
}

void tst_TextViewInput::theAnchorRectangleIsTheOtherEndOfTheSelection() {
    QVERIFY(f.Show(NumberedLines(10)));
    f.View->SetSelection(20, 20);
    // The rectangles at 20 and 44 are first measured with nothing selected, when anchor and cursor
    // coincide. They then serve as the expected values for the selection in both directions.
    const QRect first = Query(Qt::ImCursorRectangle).toRect();
    QCOMPARE(Query(Qt::ImAnchorRectangle).toRect(), first);
    f.View->SetSelection(44, 44);
    const QRect second = Query(Qt::ImCursorRectangle).toRect();
    // If the two were equal, answers with anchor and cursor swapped would pass unnoticed.
    QVERIFY(second != first);
    f.View->SetSelection(20, 44);
    QCOMPARE(Query(Qt::ImAnchorRectangle).toRect(), first);
    QCOMPARE(Query(Qt::ImCursorRectangle).toRect(), second);
    f.View->SetSelection(44, 20);
    QCOMPARE(Query(Qt::ImAnchorRectangle).toRect(), second);
    QCOMPARE(Query(Qt::ImCursorRectangle).toRect(), first);
}

void tst_TextViewInput::theInputMethodIsToldWhenTheCaretOrTheTextMoves_data() {
    // Each name picks a branch in the test's chain of comparisons. A name without a branch would
    // do nothing and fail the check that the answers changed.
    QTest::addColumn<QString>("action");
    QTest::newRow("an arrow key") << "right";
    QTest::newRow("a click") << "click";
    QTest::newRow("a key typed") << "type";
    QTest::newRow("a line break typed") << "return";
    QTest::newRow("Backspace") << "backspace";
    QTest::newRow("Undo") << "undo";
    QTest::newRow("an edit before the caret") << "edit";
    QTest::newRow("the whole text set") << "set";
    QTest::newRow("scrolling") << "scroll";
    QTest::newRow("the caret moving in a preedit") << "preedit";
    QTest::newRow("a larger font") << "font";
}

// Told, the input method reads back the caret, its surroundings and its rectangle as they are
// after the change, not before it.
void tst_TextViewInput::theInputMethodIsToldWhenTheCaretOrTheTextMoves() {
    QFETCH(QString, action);
    QVERIFY(f.Show(NumberedLines(100)));
    QCOMPARE(QGuiApplication::focusObject(), f.View.get());
    f.View->SetSelection(12, 12);
    // Gives Undo and Backspace something to take away, and leaves the caret at 14.
    QTest::keyClicks(f.View.get(), QStringLiteral("xy"));
    Compose(QStringLiteral("nihao"), 1);
    // The other actions start with composing ended. The preedit row keeps it going with the caret
    // at 1, so that moving it to 3 is the one change made.
    if (action != u"preedit")
        Compose(QString());
    // The snapshot comes first and the watch after it, so notices caused by the preparation above
    // are not counted as the action's.
    const InputMethodWatch::Seen before = InputMethodWatch::Now();
    InputMethodWatch watch;
    if (action == u"right") {
        QTest::keyClick(f.View.get(), Qt::Key_Right);
    } else if (action == u"click") {
        QTest::mouseClick(f.View->viewport(), Qt::LeftButton, {}, f.PointOf(30));
    } else if (action == u"type") {
        QTest::keyClick(f.View.get(), Qt::Key_Q);
    } else if (action == u"return") {
        QTest::keyClick(f.View.get(), Qt::Key_Return);
    } else if (action == u"backspace") {
        QTest::keyClick(f.View.get(), Qt::Key_Backspace);
    } else if (action == u"undo") {
        QTest::keyClick(f.View.get(), Qt::Key_Z, Qt::ControlModifier);
    } else if (action == u"edit") {
        // Inserted at 8, ahead of the caret, through the view's own call and not a key, so the
        // notice cannot depend on keyboard handling.
        f.View->Replace(8, 0, u"an edit ");
    } else if (action == u"set") {
        f.View->SetText(QStringLiteral("new text"));
    } else if (action == u"scroll") {
        // The text and the caret's offset stay as they are; the cursor rectangle is what has to
        // differ, and likewise for the larger font.
        f.View->verticalScrollBar()->setValue(1);
    } else if (action == u"preedit") {
        Compose(QStringLiteral("nihao"), 3);
    } else if (action == u"font") {
        f.View->SetFontSize(20);
    }
    const InputMethodWatch::Seen after = InputMethodWatch::Now();
    QVERIFY(after != before);
    QVERIFY(!watch.Told.isEmpty());
    // One action may send several notices, and earlier ones may catch it half done. The last must
    // match the final state, or the input method would be left with stale answers.
    QCOMPARE(watch.Told.back(), after);
}

QTEST_MAIN(tst_TextViewInput)
#include "tst_TextViewInput.moc"

/*
 * Drives a text view from the fixture with keys, clicks, direct calls and accessibility calls,
 * then checks what a screen reader would be told and what it would get when it asks. A plain
 * function copies the text, caret and selection events into one list shared by the tests. Tests of
 * announcements act on the view and search that list, most of them emptying it first so that
 * events from the setup cannot match. The others query the view's accessible interfaces and
 * compare the answers with the text, the caret or the boxes on screen. Offsets count characters
 * from 0, and ranges leave out their end.
 */
#include "ViewFixture.h"
#include "search/BufferSearch.h"
#include "text/TextViewAccessible.h"

#include <QAccessible>
#include <QClipboard>

namespace {

// A copy of the parts of an event that the tests compare, since the event object belongs to its
// sender and need not outlive the call. What Position means depends on Type: the place of the
// change, the caret, or the start of the selection. The texts stay empty for caret and selection
// events.
struct Heard {
    QAccessible::Event Type;
    int Position;
    QString Removed;
    QString Inserted;
};
// Global because the listener is a plain function pointer and has no object to write to.
QList<Heard> heard;

// The type of the event decides which subclass it is cast to, so a new case must pair a type with
// the class Qt sends for it. An update carries both the removed and the inserted text, while an
// insertion or removal fills just one of them.
void Listen(QAccessibleEvent* event) {
    Heard entry{event->type(), -1, QString(), QString()};
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* insert = static_cast<QAccessibleTextInsertEvent*>(event);
        entry.Position = insert->changePosition();
        entry.Inserted = insert->textInserted();
        break;
    }
    case QAccessible::TextRemoved: {
        auto* remove = static_cast<QAccessibleTextRemoveEvent*>(event);
        entry.Position = remove->changePosition();
        entry.Removed = remove->textRemoved();
        break;
    }
    case QAccessible::TextUpdated: {
        auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
        entry.Position = update->changePosition();
        entry.Removed = update->textRemoved();
        entry.Inserted = update->textInserted();
        break;
    }
    case QAccessible::TextCaretMoved:
        entry.Position = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        break;
    case QAccessible::TextSelectionChanged:
        entry.Position = static_cast<QAccessibleTextSelectionEvent*>(event)->selectionStart();
        break;
    // Other kinds of events are dropped here, so a test that looks for a new kind needs a case
    // above first.
    default:
        return;
    }
    heard.append(entry);
}

} // namespace

// Ways a change of megabytes comes about.
enum class LargeChange { Load, LoadOverText, SelectAllAndDelete, Undo, Redo, ReplaceAll, Paste };

// Ways a selection is cleared.
enum class Clearing { RightKey, LeftKey, Click, Typing, ScreenReader };

// Test data columns hold their values as Qt metatypes, so the enums used as columns are declared
// here. The macro has to stand at global scope.
Q_DECLARE_METATYPE(LargeChange)
Q_DECLARE_METATYPE(Clearing)

class tst_TextViewAccessible : public QObject {
    Q_OBJECT
    ViewFixture f;

    // Asked for afresh on each call instead of being kept, so it belongs to the view the fixture
    // holds at that moment.
    QAccessibleInterface* Interface() {
        return QAccessible::queryAccessibleInterface(f.View.get());
    }
    QAccessibleTextInterface* TextOf() { return Interface()->textInterface(); }
    // Succeeds if one entry anywhere in the list matches in all four fields. Neither the order of
    // events nor their number is checked, and further events do no harm. A text left at its
    // default must be empty in the entry too, since a null and an empty QString compare equal.
    bool HeardEvent(QAccessible::Event type, int position, const QString& removed = QString(),
                    const QString& inserted = QString()) {
        for (const Heard& entry : heard)
            if (entry.Type == type && entry.Position == position && entry.Removed == removed &&
                entry.Inserted == inserted)
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase() {
        // Qt hands events to an update handler only while the platform has accessibility on;
        // where it has none, the view's own listener hears them.
        QAccessible::installUpdateHandler(Listen);
        QAccessible::setActive(true);
        if (!QAccessible::isActive())
            TextViewAnnouncer::SetListener(Listen);
    }
    // Qt Test runs this before each test function and before each data row, so no row sees the
    // events of the one before. It comes ahead of Show, so events from showing the text can still
    // be in the list unless the test clears it again.
    void init() { heard.clear(); }

    void theViewIsAnEditableText();
    void aScreenReaderReadsTheTextAndCaret();
    void aScreenReaderMovesTheCaretAndSelection();
    // Qt Test pairs a function with its table by the _data suffix and runs it once for each row,
    // so the two names must change together.
    void textAroundAnOffset_data();
    void textAroundAnOffset();
    void typingIsAnnounced();
    void erasingIsAnnounced();
    void replacingIsAnnounced();
    void caretMovesAndSelectionsAreAnnounced();
    void undoIsAnnounced();
    void aScreenReaderEditsTheText();
    void theValueIsTheText();
    void aLargeChangeIsAnnouncedByItsStart_data();
    void aLargeChangeIsAnnouncedByItsStart();
    void aScreenReaderAsksForTheWholeTextAndGetsItsStart();
    void aLineIsReadOneRowAtATime_data();
    void aLineIsReadOneRowAtATime();
    void eachCharacterHasABoxOfItsOwn_data();
    void eachCharacterHasABoxOfItsOwn();
    void aPointFindsTheCharacterUnderIt_data();
    void aPointFindsTheCharacterUnderIt();
    void aPointOffTheTextFindsNoCharacter();
    void clearingASelectionIsAnnounced_data();
    void clearingASelectionIsAnnounced();
};

// Qt returns null for an interface an object does not offer. The other tests use these pointers
// unchecked, so a failure here explains crashes there.
void tst_TextViewAccessible::theViewIsAnEditableText() {
    QVERIFY(f.Show(QStringLiteral("abc")));
    QAccessibleInterface* view = Interface();
    QVERIFY(view);
    QCOMPARE(view->role(), QAccessible::EditableText);
    QVERIFY(view->state().editable);
    QVERIFY(view->state().multiLine);
    QVERIFY(view->textInterface());
    QVERIFY(view->editableTextInterface());
    QVERIFY(view->valueInterface());
}

// The line break counts as one character: 3 + 1 + 3 makes 7, and the range 2 to 5 covers "e", the
// break and "t". An empty selection at 5 sets the caret and must be reported as no selection at
// all.
void tst_TextViewAccessible::aScreenReaderReadsTheTextAndCaret() {
    QVERIFY(f.Show(QStringLiteral("one\ntwo")));
    f.View->SetSelection(5, 5);
    QCOMPARE(TextOf()->characterCount(), 7);
    QCOMPARE(TextOf()->text(0, 7), QStringLiteral("one\ntwo"));
    QCOMPARE(TextOf()->text(2, 5), QStringLiteral("e\nt"));
    QCOMPARE(TextOf()->cursorPosition(), 5);
    QCOMPARE(TextOf()->selectionCount(), 0);
    QVERIFY(!TextOf()->characterRect(5).isEmpty());
}

// The first argument of the selection calls is the index of the selection, here 0. In "one two"
// the range 4 to 7 is "two", with 7 being one past its last letter.
void tst_TextViewAccessible::aScreenReaderMovesTheCaretAndSelection() {
    QVERIFY(f.Show(QStringLiteral("one two")));
    TextOf()->setCursorPosition(3);
    QCOMPARE(f.View->Caret(), 3);
    TextOf()->setSelection(0, 4, 7);
    QCOMPARE(f.View->SelText(), QStringLiteral("two"));
    int start = 0;
    int end = 0;
    TextOf()->selection(0, &start, &end);
    QCOMPARE(start, 4);
    QCOMPARE(end, 7);
    TextOf()->removeSelection(0);
    QCOMPARE(f.View->SelLength(), 0);
}

void tst_TextViewAccessible::textAroundAnOffset_data() {
    QTest::addColumn<int>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // In "one\ntwo three\nfour" offset 5 is the "w" of "two", which starts at 4.
    QTest::newRow("character") << int(QAccessible::CharBoundary) << 5 << "w"
                               << "t"
                               << "o";
    // The stretches between words count as pieces of their own, so the neighbours of "two" are the
    // line break and the space, not "one" and "three".
    QTest::newRow("word") << int(QAccessible::WordBoundary) << 5 << "two"
                          << "\n"
                          << " ";
    // A line includes its closing break. The last one, "four", has none.
    QTest::newRow("line") << int(QAccessible::LineBoundary) << 5 << "two three\n"
                          << "one\n"
                          << "four";
    // Without a boundary the piece is the whole text, which leaves nothing before or after it.
    QTest::newRow("everything") << int(QAccessible::NoBoundary) << 5 << "one\ntwo three\nfour"
                                << ""
                                << "";
}

void tst_TextViewAccessible::textAroundAnOffset() {
    QFETCH(int, boundary);
    QFETCH(int, offset);
    QFETCH(QString, at);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QVERIFY(f.Show(QStringLiteral("one\ntwo three\nfour")));
    const auto type = QAccessible::TextBoundaryType(boundary);
    int start = 0;
    int end = 0;
    QCOMPARE(TextOf()->textAtOffset(offset, type, &start, &end), at);
    // The offsets handed back must describe the same piece as the returned string, because a
    // screen reader uses them to move on from there.
    QCOMPARE(TextOf()->text(start, end), at);
    QCOMPARE(TextOf()->textBeforeOffset(offset, type, &start, &end), before);
    QCOMPARE(TextOf()->textAfterOffset(offset, type, &start, &end), after);
}

void tst_TextViewAccessible::typingIsAnnounced() {
    QVERIFY(f.Show(QStringLiteral("ab")));
    f.View->SetSelection(1, 1);
    // Placing the caret may itself be announced, so the list is emptied after it and holds just
    // what the typing causes.
    heard.clear();
    QTest::keyClicks(f.View.get(), QStringLiteral("x"));
    QVERIFY(HeardEvent(QAccessible::TextInserted, 1, QString(), QStringLiteral("x")));
    QVERIFY(HeardEvent(QAccessible::TextCaretMoved, 2));
}

// The caret at 3 stands before "c", so Backspace takes the break at 2 and joins the lines. The
// event gives the place where the removed text began, which is also where the caret ends up.
void tst_TextViewAccessible::erasingIsAnnounced() {
    QVERIFY(f.Show(QStringLiteral("ab\ncd")));
    f.View->SetSelection(3, 3);
    heard.clear();
    QTest::keyClick(f.View.get(), Qt::Key_Backspace);
    QVERIFY(HeardEvent(QAccessible::TextRemoved, 2, QStringLiteral("\n")));
    QVERIFY(HeardEvent(QAccessible::TextCaretMoved, 2));
}

// The range 1 to 3 is "bc". Typing over it must be told as one update with both the old and the
// new text, rather than only as a removal and an insertion.
void tst_TextViewAccessible::replacingIsAnnounced() {
    QVERIFY(f.Show(QStringLiteral("abcd")));
    f.View->SetSelection(1, 3);
    heard.clear();
    QTest::keyClicks(f.View.get(), QStringLiteral("x"));
    QVERIFY(HeardEvent(QAccessible::TextUpdated, 1, QStringLiteral("bc"), QStringLiteral("x")));
}

void tst_TextViewAccessible::caretMovesAndSelectionsAreAnnounced() {
    QVERIFY(f.Show(QStringLiteral("abcd")));
    QTest::keyClick(f.View.get(), Qt::Key_Right);
    QVERIFY(HeardEvent(QAccessible::TextCaretMoved, 1));
    // Extends from 1 to 2, so the selection event carries its start, 1, while the caret event
    // carries the moving end, 2.
    QTest::keyClick(f.View.get(), Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(HeardEvent(QAccessible::TextSelectionChanged, 1));
    QVERIFY(HeardEvent(QAccessible::TextCaretMoved, 2));
}

// The two typed letters are undone in one step, so the announcement is a single removal of "ab" at
// 0 and not one for each letter.
void tst_TextViewAccessible::undoIsAnnounced() {
    QVERIFY(f.Show(QString()));
    QTest::keyClicks(f.View.get(), QStringLiteral("ab"));
    heard.clear();
    QTest::keyClick(f.View.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(HeardEvent(QAccessible::TextRemoved, 0, QStringLiteral("ab")));
    QVERIFY(HeardEvent(QAccessible::TextCaretMoved, 0));
}

// Each edit works on the result of the one before: "one two", "one and two", "and two", "or two".
// One Ctrl+Z then brings back "and two", which shows that edits made through the interface can be
// undone from the keyboard and that a replacement is a single step.
void tst_TextViewAccessible::aScreenReaderEditsTheText() {
    QVERIFY(f.Show(QStringLiteral("one two")));
    QAccessibleEditableTextInterface* edit = Interface()->editableTextInterface();
    edit->insertText(3, QStringLiteral(" and"));
    QCOMPARE(f.View->Text(), QStringLiteral("one and two"));
    edit->deleteText(0, 4);
    QCOMPARE(f.View->Text(), QStringLiteral("and two"));
    edit->replaceText(0, 3, QStringLiteral("or"));
    QCOMPARE(f.View->Text(), QStringLiteral("or two"));
    QTest::keyClick(f.View.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.View->Text(), QStringLiteral("and two"));
}

// The value can be read in two ways, through the value interface and as the Value text, and both
// must agree. Setting it replaces the whole text.
void tst_TextViewAccessible::theValueIsTheText() {
    QVERIFY(f.Show(QStringLiteral("abc")));
    QCOMPARE(Interface()->valueInterface()->currentValue().toString(), QStringLiteral("abc"));
    QCOMPARE(Interface()->text(QAccessible::Value), QStringLiteral("abc"));
    Interface()->valueInterface()->setCurrentValue(QStringLiteral("xyz"));
    QCOMPARE(f.View->Text(), QStringLiteral("xyz"));
}

void tst_TextViewAccessible::aLargeChangeIsAnnouncedByItsStart_data() {
    QTest::addColumn<LargeChange>("change");
    QTest::newRow("a load") << LargeChange::Load;
    QTest::newRow("a load over a large text") << LargeChange::LoadOverText;
    QTest::newRow("select all and delete") << LargeChange::SelectAllAndDelete;
    QTest::newRow("undoing that") << LargeChange::Undo;
    QTest::newRow("redoing that") << LargeChange::Redo;
    QTest::newRow("replace all") << LargeChange::ReplaceAll;
    QTest::newRow("a paste") << LargeChange::Paste;
}

// Each way of making a large change must send events whose texts stay within AnnouncedTextLimit,
// and yet still tell where the change is and how it starts. The view begins empty for a plain load
// and with the large text otherwise.
void tst_TextViewAccessible::aLargeChangeIsAnnouncedByItsStart() {
    QFETCH(LargeChange, change);
    // More than a D-Bus message could carry would be far more; a few megabytes show the rule.
    const QString large = LongLine(5'000'000);
    QVERIFY(f.Show(change == LargeChange::Load ? QString() : large));
    heard.clear();
    QString expected = large; // what the text holds after the change
    switch (change) {
    case LargeChange::Load:
    case LargeChange::LoadOverText:
        // The prefix makes the new text differ from the one already in the view, so loading over
        // it is a real change.
        expected = QStringLiteral("xyz ") + large;
        f.View->SetText(expected);
        break;
    case LargeChange::SelectAllAndDelete:
        f.View->SelectAll();
        QTest::keyClick(f.View.get(), Qt::Key_Delete);
        expected.clear();
        break;
    case LargeChange::Undo:
    case LargeChange::Redo:
        f.View->SelectAll();
        QTest::keyClick(f.View.get(), Qt::Key_Delete);
        f.View->Undo();
        if (change == LargeChange::Redo) {
            // The deletion and its undo are only preparation for this row, so their events are
            // dropped before the redo.
            heard.clear();
            f.View->Redo();
            expected.clear();
        }
        break;
    case LargeChange::ReplaceAll:
        heard.clear();
        f.View->EditBuffer([](TextBuffer& buffer) {
            return ReplaceAllInBuffer(buffer, u"abcde", u"vwxyz", CaseMode::MatchCase);
        });
        // The expected text comes from QString's own replace, which is case sensitive by default
        // like MatchCase, so the search code is not checked against itself.
        expected.replace(QStringLiteral("abcde"), QStringLiteral("vwxyz"));
        break;
    case LargeChange::Paste:
        QGuiApplication::clipboard()->setText(large);
        // The text is pasted between the second and third characters, so the expected event lies
        // inside the text and not at its start.
        f.View->SetSelection(2, 2);
        heard.clear();
        f.View->Paste();
        expected.insert(2, large);
        break;
    }
    QCOMPARE(f.View->Text(), expected);
    bool announced = false;
    for (const Heard& entry : std::as_const(heard)) {
        // The limit holds for each recorded event, not just for the one that describes the change.
        QVERIFY2(entry.Removed.size() <= TextViewAccessible::AnnouncedTextLimit &&
                     entry.Inserted.size() <= TextViewAccessible::AnnouncedTextLimit,
                 qPrintable(QStringLiteral("%1 characters removed, %2 inserted")
                                .arg(entry.Removed.size())
                                .arg(entry.Inserted.size())));
        const qsizetype at = qMax(0, entry.Position);
        // Caret and selection events carry no text and are passed over. For the rest, the inserted
        // text must be what the final text holds from that position on, cut short at most: a load
        // reported at 0 has to begin with "xyz ". One such event is enough.
        if (!entry.Removed.isEmpty() || !entry.Inserted.isEmpty())
            announced |= QStringView(expected).mid(at).startsWith(entry.Inserted);
    }
    QVERIFY(announced);
    QVERIFY(HeardEvent(QAccessible::TextCaretMoved, int(f.View->Caret())));
}

// The character count stays that of the full text even though one answer is capped at
// AnsweredTextLimit. A reader can therefore tell that more follows and fetch it in pieces.
void tst_TextViewAccessible::aScreenReaderAsksForTheWholeTextAndGetsItsStart() {
    const QString large = NumberedLines(600'000);
    QVERIFY(f.Show(large));
    QCOMPARE(TextOf()->characterCount(), large.size());
    const QString whole = TextOf()->text(0, TextOf()->characterCount());
    QVERIFY(!whole.isEmpty());
    QVERIFY2(whole.size() <= TextViewAccessible::AnsweredTextLimit,
             qPrintable(QString::number(whole.size())));
    QVERIFY(large.startsWith(whole));
    const int middle = int(large.size() / 2);
    // The cap is on the length of an answer, not on how far into the text it may reach: 1000
    // characters from the middle come back complete.
    QCOMPARE(TextOf()->text(middle, middle + 1000), large.mid(middle, 1000));
    int start = 0;
    int end = 0;
    const QString everything =
        TextOf()->textAtOffset(middle, QAccessible::NoBoundary, &start, &end);
    QVERIFY(everything.size() <= TextViewAccessible::AnsweredTextLimit);
    // When the answer is shortened, the offsets must shrink with it and name the part that was
    // returned, not the whole text.
    QCOMPARE(everything, large.mid(start, end - start));
}

void tst_TextViewAccessible::aLineIsReadOneRowAtATime_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    // Both offsets lie near the middle of their line, so the row has neighbours above and below.
    // The test reads the characters at start - 1 and at end, and would leave the text otherwise.
    QTest::newRow("a wrapped line") << LongLine(200) << 100;
    QTest::newRow("a line of megabytes") << LongLine(5'000'000) << 2'500'003;
}

// For a wrapped line the line boundary means one row on screen, so a line of megabytes is not read
// out in one go.
void tst_TextViewAccessible::aLineIsReadOneRowAtATime() {
    QFETCH(QString, text);
    QFETCH(int, offset);
    QVERIFY(f.Show(text, 200, 300));
    f.View->SetSelection(offset, offset);
    int start = 0;
    int end = 0;
    const QString row = TextOf()->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
    QVERIFY2(start <= offset && offset < end,
             qPrintable(QStringLiteral("%1..%2").arg(start).arg(end)));
    QCOMPARE(row, text.mid(start, end - start));
    // The row is what one row of the view shows: its ends stand on rows of their own.
    const int y = f.View->CharacterRect(offset).y();
    QCOMPARE(f.View->CharacterRect(start).y(), y);
    QCOMPARE(f.View->CharacterRect(end - 1).y(), y);
    // The characters just outside the range must lie on other rows. A range that stopped short of
    // the row's edge would find them at the same height and fail.
    QVERIFY(f.View->CharacterRect(start - 1).y() < y);
    QVERIFY(f.View->CharacterRect(end).y() > y);
    int nextStart = 0;
    int nextEnd = 0;
    TextOf()->textAfterOffset(offset, QAccessible::LineBoundary, &nextStart, &nextEnd);
    // The rows must join without gap or overlap, so that a reader stepping from one to the next
    // neither skips nor repeats a character.
    QCOMPARE(nextStart, end);
    TextOf()->textBeforeOffset(offset, QAccessible::LineBoundary, &nextStart, &nextEnd);
    QCOMPARE(nextEnd, start);
}

// Lines of one direction and lines with a run in the other, each within one row.
static void LinesOfBothDirections() {
    QTest::addColumn<QString>("text");
    QTest::newRow("left to right") << QStringLiteral("Hello world");
    QTest::newRow("right to left with a Latin run")
        << QStringLiteral("\u05E9\u05DC\u05D5\u05DD hello 123 world");
    QTest::newRow("left to right with an Arabic run")
        << QStringLiteral("abc \u0645\u0631\u062D\u0628\u0627 def");
    // Offsets follow the order of the string, not the order on screen. In this row "abc" has the
    // highest offsets but is drawn at the left end of a right-to-left line.
    QTest::newRow("right to left ending in Latin")
        << QStringLiteral("\u0645\u0631\u062D\u0628\u0627 abc");
    QTest::newRow("right to left")
        << QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
}

void tst_TextViewAccessible::eachCharacterHasABoxOfItsOwn_data() {
    LinesOfBothDirections();
}

void tst_TextViewAccessible::eachCharacterHasABoxOfItsOwn() {
    QFETCH(QString, text);
    QVERIFY(f.Show(text));
    const QFontMetricsF metrics(f.View->font());
    QList<QRect> boxes;
    for (int i = 0; i < text.size(); ++i) {
        const QRect box = TextOf()->characterRect(i);
        // As wide as the glyph drawn for it, rounded to whole pixels.
        const qreal advance = metrics.horizontalAdvance(text.at(i));
        // One pixel of slack covers the rounding: a glyph 7.6 wide passes with a box of 7 or 8 but
        // not 9.
        QVERIFY2(qAbs(box.width() - advance) <= 1,
                 qPrintable(QStringLiteral("character %1: %2 wide, its glyph %3")
                                .arg(i)
                                .arg(box.width())
                                .arg(advance)));
        // Comparing with the earlier boxes covers each pair once. Boxes that merely touch do not
        // intersect, so neighbours may stand edge to edge.
        for (int j = 0; j < i; ++j)
            QVERIFY2(!box.intersects(boxes[j]),
                     qPrintable(QStringLiteral("characters %1 and %2 overlap").arg(j).arg(i)));
        boxes << box;
    }
}

void tst_TextViewAccessible::aPointFindsTheCharacterUnderIt_data() {
    LinesOfBothDirections();
}

// Goes from offset to box and back again. A point in the right half of a box must still find that
// character, unlike a click that places the caret at the nearer edge.
void tst_TextViewAccessible::aPointFindsTheCharacterUnderIt() {
    QFETCH(QString, text);
    QVERIFY(f.Show(text));
    for (int i = 0; i < text.size(); ++i) {
        const QRect box = TextOf()->characterRect(i);
        // QRect::right() is the last pixel column inside the box, so all three points belong to
        // the character.
        for (const int x : {box.left(), box.center().x(), box.right()}) {
            const int found = TextOf()->offsetAtPoint(QPoint(x, box.center().y()));
            QVERIFY2(found == i,
                     qPrintable(
                         QStringLiteral("character %1 at x %2 finds %3").arg(i).arg(x).arg(found)));
        }
    }
}

// In "abc\ndef" offset 6 is the "f" that ends the text. The points lie 40 pixels to its right,
// below the last line and above the first, and -1 is the answer for no character, in place of the
// nearest one.
void tst_TextViewAccessible::aPointOffTheTextFindsNoCharacter() {
    QVERIFY(f.Show(QStringLiteral("abc\ndef")));
    const QRect last = TextOf()->characterRect(6);
    const QRect first = TextOf()->characterRect(0);
    QCOMPARE(TextOf()->offsetAtPoint(QPoint(last.right() + 40, last.center().y())), -1);
    QCOMPARE(TextOf()->offsetAtPoint(QPoint(first.center().x(), last.bottom() + 40)), -1);
    QCOMPARE(TextOf()->offsetAtPoint(QPoint(first.center().x(), first.top() - 40)), -1);
}

void tst_TextViewAccessible::clearingASelectionIsAnnounced_data() {
    QTest::addColumn<Clearing>("clearing");
    QTest::newRow("Right") << Clearing::RightKey;
    QTest::newRow("Left") << Clearing::LeftKey;
    QTest::newRow("a click") << Clearing::Click;
    QTest::newRow("typing over it") << Clearing::Typing;
    QTest::newRow("the screen reader") << Clearing::ScreenReader;
}

// Two steps with Shift select "ab", announced with its start at 0. However the selection is then
// cleared, the change must be announced as well, or a screen reader would go on taking the text as
// selected.
void tst_TextViewAccessible::clearingASelectionIsAnnounced() {
    QFETCH(Clearing, clearing);
    QVERIFY(f.Show(QStringLiteral("abcdef")));
    QTest::keyClick(f.View.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(f.View.get(), Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(HeardEvent(QAccessible::TextSelectionChanged, 0));
    heard.clear();
    switch (clearing) {
    case Clearing::RightKey:
        QTest::keyClick(f.View.get(), Qt::Key_Right);
        break;
    case Clearing::LeftKey:
        QTest::keyClick(f.View.get(), Qt::Key_Left);
        break;
    case Clearing::Click:
        // Mouse events of a scrolling view go to its viewport, so the click is sent there.
        QTest::mouseClick(f.View->viewport(), Qt::LeftButton, {}, f.PointOf(4));
        break;
    case Clearing::Typing:
        QTest::keyClicks(f.View.get(), QStringLiteral("x"));
        break;
    case Clearing::ScreenReader:
        TextOf()->removeSelection(0);
        break;
    }
    QVERIFY(!f.View->HasSelection());
    // The caret is read from the view because the ways of clearing leave it in different places:
    // typing "x" over "ab" puts it at 1. An empty selection starts at the caret, so both events
    // must carry this position.
    const int caret = int(f.View->Caret());
    QVERIFY(HeardEvent(QAccessible::TextSelectionChanged, caret));
    QVERIFY(HeardEvent(QAccessible::TextCaretMoved, caret));
}

// Supplies main() with the application object the view needs. The moc file is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_TextViewAccessible)
#include "tst_TextViewAccessible.moc"

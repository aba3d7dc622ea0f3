/*
 * Drives a text view with synthetic mouse, wheel, drag and drop events and checks the caret,
 * selection, text, scroll position and clipboard that result. Mouse positions mostly come from
 * character positions, turned into points by a helper, so the tests don't depend on the font's
 * size. Pointer events mostly go to the viewport and keys to the view itself. Each test that isn't
 * skipped shows its own text before it acts, because the fixture is shared; the clipboard is
 * shared too, so tests that paste or check Paste fill it first.
 */
#include "ViewFixture.h"

#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWindow>

class tst_TextViewMouse : public QObject {
    Q_OBJECT
    ViewFixture f;

    // Just inside the left edge of the character, half way down its row.
    QPoint LeftOf(qsizetype position) {
        // One pixel inside the left edge keeps the point nearer to this character's start than to
        // the next one's, so a click there is expected to give exactly this position.
        const QRect box = f.View->CharacterRect(position);
        return QPoint(box.left() + 1, box.center().y());
    }
    // A scroll area gets its mouse, wheel and drop events on the viewport, and character boxes are
    // used here in the viewport's coordinates.
    QWidget* Surface() { return f.View->viewport(); }
    // Plays both halves of a drop as Qt delivers them: the drop is sent only if the enter event
    // was accepted. False therefore means that the view refused at either stage. The events only
    // point to the data, which must live until the call returns.
    bool Drop(QMimeData& data, QPoint at, Qt::DropActions actions = Qt::CopyAction) {
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Surface(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Surface(), &drop);
        return drop.isAccepted();
    }

private Q_SLOTS:
    void aClickPlacesTheCaret();
    void aClickBelowTheTextGoesToItsEnd();
    void aDoubleClickSelectsAWord();
    void draggingAfterADoubleClickSelectsWholeWords();
    void aTripleClickSelectsALine();
    void aClickLaterThanADoubleClickIntervalSelectsNoLine();
    void shiftClickExtendsTheSelection();
    void draggingSelects();
    void draggingPastTheBottomScrolls();
    void theWheelScrolls();
    void aSelectionIsOfferedAsPrimary();
    void aMiddleClickPastesThePrimarySelection();
    void droppedTextIsInsertedAsOneStep();
    void droppedFilesAreLeftToTheWindow();
    void draggingTheSelectionMovesIt();
    void theContextMenuHasTheEditCommands();
    void theContextMenuEnablesWhatCanRun_data();
    void theContextMenuEnablesWhatCanRun();
    void theContextMenuRunsItsCommands();
};

void tst_TextViewMouse::aClickPlacesTheCaret() {
    QVERIFY(f.Show(QStringLiteral("abc\ndef")));
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, LeftOf(5));
    QCOMPARE(f.View->Caret(), 5);
    QCOMPARE(f.View->Anchor(), 5);
}

void tst_TextViewMouse::aClickBelowTheTextGoesToItsEnd() {
    QVERIFY(f.Show(QStringLiteral("abc\ndef")));
    // The two rows end well above y = 200, so the click hits no row and the caret goes to 7, the
    // length of the text.
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, QPoint(5, 200));
    QCOMPARE(f.View->Caret(), 7);
}

void tst_TextViewMouse::aDoubleClickSelectsAWord() {
    QVERIFY(f.Show(QStringLiteral("one two three")));
    // Position 5 is the "w" inside "two", which spans 4 to 7, so the selection has to grow to both
    // sides of the click.
    QTest::mouseDClick(Surface(), Qt::LeftButton, {}, LeftOf(5));
    QCOMPARE(f.View->SelStart(), 4);
    QCOMPARE(f.View->SelText(), QStringLiteral("two"));
}

void tst_TextViewMouse::draggingAfterADoubleClickSelectsWholeWords() {
    QVERIFY(f.Show(QStringLiteral("one two three four")));
    QTest::mouseDClick(Surface(), Qt::LeftButton, {}, LeftOf(5));
    // The button is still held from the double click, so the move extends by words: position 9 is
    // inside "three", and all of it is taken.
    QTest::mouseMove(Surface(), LeftOf(9));
    QCOMPARE(f.View->SelText(), QStringLiteral("two three"));
    // Going back past the start turns the selection round: "three" is dropped, "one" is added, and
    // the word first clicked stays selected.
    QTest::mouseMove(Surface(), LeftOf(1));
    QCOMPARE(f.View->SelText(), QStringLiteral("one two"));
    QTest::mouseRelease(Surface(), Qt::LeftButton, {}, LeftOf(1));
    // After the release a plain click inside "four" must select nothing, which shows that
    // selecting by words ended with the drag.
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, LeftOf(15));
    QCOMPARE(f.View->SelLength(), 0);
}

void tst_TextViewMouse::aTripleClickSelectsALine() {
    QVERIFY(f.Show(QStringLiteral("one\ntwo three\nfour")));
    QTest::mouseDClick(Surface(), Qt::LeftButton, {}, LeftOf(5));
    // A single click straight after the double click counts as the third. The line is selected
    // with its line break, hence the "\n" in the expected text.
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, LeftOf(5));
    QCOMPARE(f.View->SelText(), QStringLiteral("two three\n"));
}

// Late by the events' own clock, which QTest runs ahead of the real one: a click timed by the
// wall clock would count as the third of a triple click.
void tst_TextViewMouse::aClickLaterThanADoubleClickIntervalSelectsNoLine() {
    QVERIFY(f.Show(QStringLiteral("one\ntwo three\nfour")));
    QTest::mouseDClick(Surface(), Qt::LeftButton, {}, LeftOf(5));
    // The delay is added to the event's timestamp, one millisecond more than the interval allows,
    // so this is a plain click that drops the word selection and sets the caret.
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, LeftOf(5),
                      QApplication::doubleClickInterval() + 1);
    QCOMPARE(f.View->SelText(), QString());
    QCOMPARE(f.View->Caret(), 5);
}

void tst_TextViewMouse::shiftClickExtendsTheSelection() {
    QVERIFY(f.Show(QStringLiteral("abc\ndef")));
    // Anchor and caret both start at 1; the shift click may move only the caret.
    f.View->SetSelection(1, 1);
    QTest::mouseClick(Surface(), Qt::LeftButton, Qt::ShiftModifier, LeftOf(5));
    QCOMPARE(f.View->Anchor(), 1);
    QCOMPARE(f.View->Caret(), 5);
}

void tst_TextViewMouse::draggingSelects() {
    QVERIFY(f.Show(QStringLiteral("abc\ndef")));
    QTest::mousePress(Surface(), Qt::LeftButton, {}, LeftOf(1));
    QTest::mouseMove(Surface(), LeftOf(5));
    QTest::mouseRelease(Surface(), Qt::LeftButton, {}, LeftOf(5));
    QCOMPARE(f.View->Anchor(), 1);
    QCOMPARE(f.View->Caret(), 5);
}

void tst_TextViewMouse::draggingPastTheBottomScrolls() {
    QVERIFY(f.Show(NumberedLines(1000)));
    QTest::mousePress(Surface(), Qt::LeftButton, {}, LeftOf(1));
    QTest::mouseMove(Surface(), QPoint(10, Surface()->height() + 30));
    QTRY_VERIFY(f.View->TopRow().Line > 3);
    QTest::mouseRelease(Surface(), Qt::LeftButton, {}, QPoint(10, Surface()->height() + 30));
    // The top line is read after the release and again 200 ms later; a scroll still running would
    // have changed it.
    const qsizetype top = f.View->TopRow().Line;
    QTest::qWait(200);
    QCOMPARE(f.View->TopRow().Line, top);
    QCOMPARE(f.View->Anchor(), 1);
    // The caret has followed the scroll to at least the last visible row, while the anchor stayed
    // where the press was.
    QVERIFY(f.View->Buffer().LineOf(f.View->Caret()) >= top + f.View->VisibleRows() - 1);
}

void tst_TextViewMouse::theWheelScrolls() {
    QVERIFY(f.Show(NumberedLines(1000)));
    const QPoint at(20, 20);
    // An angle of -120 is one notch of a common wheel turned towards the user. It should scroll by
    // the number of lines set in the application, and leave the caret alone.
    QWheelEvent wheel(at, Surface()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Surface(), &wheel);
    QCOMPARE(f.View->TopRow().Line, QApplication::wheelScrollLines());
    QCOMPARE(f.View->Caret(), 0);
}

void tst_TextViewMouse::aSelectionIsOfferedAsPrimary() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Not every platform has a primary selection. QSKIP returns from the function it stands in, so
    // the check is made in the test itself, not in a helper.
    if (!clipboard->supportsSelection())
        QSKIP("this platform has no primary selection");
    QVERIFY(f.Show(QStringLiteral("one two")));
    // No copy command is run: selecting alone has to publish the text.
    f.View->SetSelection(4, 7);
    QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("two"));
}

void tst_TextViewMouse::aMiddleClickPastesThePrimarySelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        QSKIP("this platform has no primary selection");
    QVERIFY(f.Show(QStringLiteral("abc\ndef")));
    clipboard->setText(QStringLiteral("XY"), QClipboard::Selection);
    // The paste goes to the click, not to the old caret: "abc\nd", then "XY", then "ef".
    QTest::mouseClick(Surface(), Qt::MiddleButton, {}, LeftOf(5));
    QCOMPARE(f.View->Text(), QStringLiteral("abc\ndXYef"));
}

void tst_TextViewMouse::droppedTextIsInsertedAsOneStep() {
    QVERIFY(f.Show(QStringLiteral("abc\ndef")));
    QMimeData data;
    data.setText(QStringLiteral("XY\nZ"));
    QVERIFY(Drop(data, LeftOf(5)));
    QCOMPARE(f.View->Text(), QStringLiteral("abc\ndXY\nZef"));
    // The dropped text is left selected, and a single undo takes all of it out, although it spans
    // two lines.
    QCOMPARE(f.View->SelText(), QStringLiteral("XY\nZ"));
    QTest::keyClick(f.View.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.View->Text(), QStringLiteral("abc\ndef"));
}

void tst_TextViewMouse::droppedFilesAreLeftToTheWindow() {
    QVERIFY(f.Show(QStringLiteral("abc")));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/some.txt"))});
    // A file drag often carries its address as text as well. Since plain text would be accepted,
    // the refusal here shows that the URLs decide.
    data.setText(QStringLiteral("file:///tmp/some.txt"));
    QVERIFY(!Drop(data, LeftOf(1)));
    QCOMPARE(f.View->Text(), QStringLiteral("abc"));
}

void tst_TextViewMouse::draggingTheSelectionMovesIt() {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("the offscreen platform drops every drag at once");
    QVERIFY(f.Show(QStringLiteral("one two three")));
    // Takes "one " with its space. Position 12 is the last "e", so after the move the text is "two
    // thre", "one ", "e".
    f.View->SetSelection(0, 4);
    QWindow* window = f.View->windowHandle();
    // The moves in the timer go to the window, so the point is mapped out of the viewport's
    // coordinates. It is worked out now, while the text is still unchanged.
    const QPoint target = Surface()->mapTo(f.View.get(), LeftOf(12));
    // The drag runs its own loop: the pointer moves on and lets go from inside it.
    QTimer::singleShot(50, [window, target] {
        QTest::mouseMove(window, target);
        QTest::mouseMove(window, target + QPoint(1, 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, target + QPoint(1, 0));
    });
    QTest::mousePress(Surface(), Qt::LeftButton, {}, LeftOf(1));
    // The press landed inside the selection, and a move longer than the start distance turns it
    // into a drag. The timer has to be set before this, because the call may not return until the
    // drag is over.
    QTest::mouseMove(Surface(), LeftOf(1) + QPoint(QApplication::startDragDistance() + 5, 0));
    QTRY_COMPARE(f.View->Text(), QStringLiteral("two threone e"));
    QCOMPARE(f.View->SelText(), QStringLiteral("one "));
    // One undo restores the text, so removing and inserting count as a single step.
    QTest::keyClick(f.View.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.View->Text(), QStringLiteral("one two three"));
}

void tst_TextViewMouse::theContextMenuHasTheEditCommands() {
    QVERIFY(f.Show(QStringLiteral("abc")));
    // The caller owns the menu, so it is held in a smart pointer that deletes it.
    std::unique_ptr<QMenu> menu(f.View->CreateContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text().section(u'\t', 0, 0));
    QCOMPARE(texts, QStringList({"&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "Delete", "-",
                                 "Select All"}));
    // Each command shows its shortcut, as the view's keys run it.
    const std::pair<const char*, QKeySequence::StandardKey> shortcuts[] = {
        {"edit-undo", QKeySequence::Undo},   {"edit-redo", QKeySequence::Redo},
        {"edit-cut", QKeySequence::Cut},     {"edit-copy", QKeySequence::Copy},
        {"edit-paste", QKeySequence::Paste}, {"select-all", QKeySequence::SelectAll}};
    for (const auto& [name, key] : shortcuts) {
        // Actions are found by object name, which doesn't change with the label. They have to be
        // children of the menu for this to work.
        const QAction* action = menu->findChild<QAction*>(QLatin1String(name));
        QVERIFY(action);
        QCOMPARE(action->text().section(u'\t', 1),
                 QKeySequence(key).toString(QKeySequence::NativeText));
    }
}

// Each row gives the text, how many characters are selected from the start, whether a key is typed
// afterwards, the clipboard's text, and the object names of the enabled actions. The names must be
// in menu order, since the lists are compared item by item. In the last row the typed "x" gives
// Undo something to take back and Select All something to select, while Paste stays off because
// the clipboard is empty.
void tst_TextViewMouse::theContextMenuEnablesWhatCanRun_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("empty") << "" << 0 << false << "" << QStringList();
    QTest::newRow("text, nothing selected")
        << "abc" << 0 << false << "" << QStringList({"select-all"});
    QTest::newRow("a selection") << "abc" << 2 << false << ""
                                 << QStringList(
                                        {"edit-cut", "edit-copy", "edit-delete", "select-all"});
    QTest::newRow("everything selected")
        << "abc" << 3 << false << ""
        << QStringList({"edit-cut", "edit-copy", "edit-delete", "select-all"});
    QTest::newRow("text on the clipboard")
        << "" << 0 << false << "x" << QStringList({"edit-paste"});
    QTest::newRow("after an edit")
        << "" << 0 << true << "" << QStringList({"edit-undo", "select-all"});
}

void tst_TextViewMouse::theContextMenuEnablesWhatCanRun() {
    QFETCH(QString, text);
    QFETCH(int, selected);
    QFETCH(bool, edited);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, enabled);
    QVERIFY(f.Show(text));
    // Set for every row, even to empty text, so that nothing left by an earlier row or test
    // enables Paste.
    QGuiApplication::clipboard()->setText(clipboard);
    f.View->SetSelection(0, selected);
    // Typed after the selection is made, so a row with both would replace the selected characters.
    if (edited)
        QTest::keyClicks(f.View.get(), QStringLiteral("x"));
    // Created last, when text, selection, clipboard and undo history are all as the row wants
    // them.
    std::unique_ptr<QMenu> menu(f.View->CreateContextMenu());
    QStringList actual;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled())
            actual << action->objectName();
    QCOMPARE(actual, enabled);
}

// Runs the commands as one chain, each starting from the state the last one left. Triggering a
// disabled action does nothing, so each step also shows that its command was enabled in the menu
// made just before it.
void tst_TextViewMouse::theContextMenuRunsItsCommands() {
    QVERIFY(f.Show(QStringLiteral("one two")));
    f.View->SetSelection(0, 4);
    std::unique_ptr<QMenu> menu(f.View->CreateContextMenu());
    // Cutting the first four characters takes "one " with its space, and leaves that text on the
    // clipboard for the paste at the end.
    menu->findChild<QAction*>(QStringLiteral("edit-cut"))->trigger();
    QCOMPARE(f.View->Text(), QStringLiteral("two"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one "));
    menu.reset(f.View->CreateContextMenu());
    menu->findChild<QAction*>(QStringLiteral("edit-undo"))->trigger();
    QCOMPARE(f.View->Text(), QStringLiteral("one two"));
    menu.reset(f.View->CreateContextMenu());
    menu->findChild<QAction*>(QStringLiteral("edit-redo"))->trigger();
    QCOMPARE(f.View->Text(), QStringLiteral("two"));
    menu.reset(f.View->CreateContextMenu());
    menu->findChild<QAction*>(QStringLiteral("select-all"))->trigger();
    menu.reset(f.View->CreateContextMenu());
    menu->findChild<QAction*>(QStringLiteral("edit-delete"))->trigger();
    QVERIFY(f.View->IsEmpty());
    menu.reset(f.View->CreateContextMenu());
    // Pasting still gives "one ", so neither undo, redo nor Delete has replaced what the cut put
    // on the clipboard.
    menu->findChild<QAction*>(QStringLiteral("edit-paste"))->trigger();
    QCOMPARE(f.View->Text(), QStringLiteral("one "));
}

QTEST_MAIN(tst_TextViewMouse)
#include "tst_TextViewMouse.moc"

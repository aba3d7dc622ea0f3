/*
 * Drives the text area of a main window with synthetic key, drag and menu events, then compares
 * the text, caret places and messages that result. Before a test, init builds the window through
 * the harness; cleanup drops it again. The tests for large texts script the expected message
 * first, edit inside a block that holds an address-space limit, and check the outcome after that
 * block. Pasted text has two sources: the Edit menu takes it from the harness's platform,
 * Shift+Insert and the area's own menu from Qt's clipboard.
 */
#include "AddressSpaceLimit.h"
#include "MainWindowHarness.h"
#include "TextMadeOnRequest.h"
#include "app/ClientTextArea.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QTest>

// How the main window's text area lays out and edits text, seen through its own interface.
class tst_TextArea : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    // Borrowed from the harness, like area below: init sets both, and neither may be used once
    // cleanup has dropped the harness.
    frmMainForm* w = nullptr;
    ClientTextArea* area = nullptr;
    // Characters of a text too large to read under the tests' address-space limit.
    static constexpr qsizetype HugeText = 100000000;

    // Where the caret stands, in pixels from the left, at a position of the text.
    int CaretLeftAt(int position) { return area->CharacterRect(position).left(); }

    // A text dragged over the text area and dropped, as from another application.
    void Drop(const QMimeData& data) {
        // A drag reaches a widget as enter, move and drop, so the events go to the viewport in
        // that order. Sending is synchronous, so data need only live until Drop returns. The point
        // lies near the top left corner, which puts the text before the first character.
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area->viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area->viewport(), &drop);
    }

    // The text area's own menu, as a right click opens it.
    QMenu* OpenContextMenu() {
        // The event carries the same point twice, in the viewport's coordinates and in the
        // screen's, since a menu is placed by the latter.
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, area->viewport()->mapToGlobal(at));
        QApplication::sendEvent(area->viewport(), &event);
        QMenu* menu = nullptr;
        // A menu opened earlier in the test may still be a child of the area, so the visible one
        // is taken. The result stays null if no menu came up, which callers check before using it.
        for (QMenu* shown : area->findChildren<QMenu*>(QStringLiteral("TextViewContextMenu")))
            if (shown->isVisible())
                menu = shown;
        return menu;
    }
    void Choose(QMenu* menu, const char* item) {
        QAction* action = menu->findChild<QAction*>(QLatin1String(item));
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        // Triggering an action from code does not close its menu. The close below hides it, so
        // that the next OpenContextMenu finds just the new menu visible.
        action->trigger();
        menu->close();
    }

private Q_SLOTS:
    // Screen readers see the window's text area as the text view it is.
    void assistiveToolsReadTheTextAreasText() {
        area->SetText(QStringLiteral("read me"));
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(area);
        QVERIFY(shown);
        QCOMPARE(shown->role(), QAccessible::EditableText);
        QVERIFY(shown->textInterface());
        // The end offset is exclusive: 0 to 4 covers the four characters of "read".
        QCOMPARE(shown->textInterface()->text(0, 4), QStringLiteral("read"));
    }

    void theTextAreasOwnMenuPastesCutsAndUndoes() {
        area->SetText(QStringLiteral("one"));
        // The caret goes behind the last letter, so pasting " two" appends it to "one".
        area->SetSelection(3, 3);
        QGuiApplication::clipboard()->setText(QStringLiteral(" two"));
        QMenu* menu = OpenContextMenu();
        QVERIFY(menu);
        Choose(menu, "edit-paste");
        QCOMPARE(area->Text(), QStringLiteral("one two"));
        // Covers "one " with its blank, so the cut leaves "two" and puts four characters on the
        // clipboard.
        area->SetSelection(0, 4);
        menu = OpenContextMenu();
        QVERIFY(menu);
        Choose(menu, "edit-cut");
        QCOMPARE(area->Text(), QStringLiteral("two"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one "));
        // Edits made through the area's own menu must reach the document's modified state too.
        QVERIFY(w->document().IsModified());
        menu = OpenContextMenu();
        QVERIFY(menu);
        Choose(menu, "edit-undo");
        // One undo takes back the cut alone; the paste before it stays, or the text would be
        // "one".
        QCOMPARE(area->Text(), QStringLiteral("one two"));
    }

    void aDroppedTextIsInserted() {
        area->SetText(QStringLiteral("kept"));
        QMimeData data;
        data.setText(QStringLiteral("dropped "));
        Drop(data);
        QCOMPARE(area->Text(), QStringLiteral("dropped kept"));
    }

    // Each CR LF, CR or U+2029 of a text from another program is one line break.
    void aTextFromElsewhereHasOneLineBreakForEachOfItsOwn_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Shift+Insert") << "key";
        QTest::newRow("a drop") << "drop";
        QTest::newRow("the Edit menu") << "menu";
    }
    void aTextFromElsewhereHasOneLineBreakForEachOfItsOwn() {
        QFETCH(QString, way);
        // Holds four breaks: CR LF, CR, U+2029 and LF. The escape takes exactly four hex digits,
        // so the 4 after 2029 is a character of the text.
        const QString text = QStringLiteral("1\r\n2\r3\u20294\n");
        area->SetText(QString());
        if (way == "key") {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(area, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (way == "drop") {
            QMimeData data;
            data.setText(text);
            Drop(data);
        } else {
            // The Edit menu pastes what the harness's platform holds, so filling Qt's clipboard
            // would not serve this row.
            harness->Platform.Clipboard = text;
            w->mnuPaste->trigger();
        }
        QCOMPARE(area->Text(), QStringLiteral("1\n2\n3\n4\n"));
        // Four breaks make five lines, the last one empty. A CR LF taken as two breaks would give
        // six.
        QCOMPARE(area->Buffer().LineCount(), 5);
    }

    void init() {
        // Qt Test calls init before each data row as well, so no text, undo step or message
        // carries over from one row to the next. A failed check here keeps the test function from
        // running.
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
        area = w->txtClientArea;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    void cleanup() { harness.reset(); }

    void aTabStandsEightBlanksWideInTheTextAreasFont_data() {
        QTest::addColumn<QString>("face");
        // An empty face or a size of 0 leaves that part of the designed font as it is.
        QTest::addColumn<float>("points");
        QTest::newRow("designed font") << QString() << 0.0f;
        QTest::newRow("designed face, larger") << QString() << 20.0f;
        QTest::newRow("another monospaced face") << "DejaVu Sans Mono" << 14.0f;
        QTest::newRow("a proportional face") << "DejaVu Serif" << 11.0f;
    }
    void aTabStandsEightBlanksWideInTheTextAreasFont() {
        QFETCH(QString, face);
        QFETCH(float, points);
        // The font changes after the text is in, as when the user applies new settings.
        area->SetText(QStringLiteral("\tx\n        x\n\t\tx\n") + QString(16, QLatin1Char(' ')) +
                      QStringLiteral("x"));
        if (!face.isEmpty())
            area->SetFontName(face);
        if (points > 0)
            area->SetFontSize(points);
        // Measured after the font changes, because the expected tab width must come from the font
        // now in use, not from the one the text was first laid out in.
        const double blank = QFontMetricsF(area->font()).horizontalAdvance(QLatin1Char(' '));
        // Rules out a font without a width for the blank. With blank and caret distances all zero,
        // the comparisons below would pass without testing anything.
        QVERIFY(blank > 0);
        QVERIFY(CaretLeftAt(1) > CaretLeftAt(0));
        // Position 0 is the tab and 1 the x behind it. The second line starts at 3 with eight
        // blanks, so its x is at 11. One pixel of difference is allowed because caret places are
        // whole pixels while the font's widths may be fractions.
        QVERIFY(qAbs(CaretLeftAt(1) - CaretLeftAt(11)) <= 1);
        QVERIFY(qAbs((CaretLeftAt(1) - CaretLeftAt(0)) - 8 * blank) <= 1);
        // Two tabs against sixteen blanks: the third line starts at 13, so its x is at 15; the
        // fourth starts at 17, so its x is at 33. This catches an error that builds up from tab to
        // tab.
        QVERIFY(qAbs(CaretLeftAt(15) - CaretLeftAt(33)) <= 1);
    }

    // An edit too large for the memory left says so and leaves an editor that goes on working.
    void anEditThatRunsOutOfMemoryIsReportedAndTheEditorGoesOn_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Paste from the Edit menu") << "menu";
        QTest::newRow("a drop on the text area") << "drop";
        QTest::newRow("Shift+Insert") << "key";
        QTest::newRow("Paste from the text area's own menu") << "context";
    }
    void anEditThatRunsOutOfMemoryIsReportedAndTheEditorGoesOn() {
        QFETCH(QString, way);
        area->SetText(QStringLiteral("kept"));
        // QString holds 16-bit characters, so this takes 40,000,000 bytes. It is built before the
        // limit is set, so that the edit runs short of memory and not the test's own setup. Being
        // nothing but line breaks, it also asks for 20,000,000 new lines.
        const QString huge(20000000, QLatin1Char('\n'));
        harness->Platform.Clipboard = huge;
        QGuiApplication::clipboard()->setText(huge);
        QMimeData data;
        data.setText(huge);
        QAction* contextPaste = nullptr;
        // The menu is opened ahead of the limit, so that for this row just the paste itself runs
        // under it.
        if (way == "context") {
            QMenu* menu = OpenContextMenu();
            QVERIFY(menu);
            contextPaste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
            QVERIFY(contextPaste);
        }
        // Scripted before the edit, since the message may come up while the edit is still running.
        harness->Platform.ExpectMessage(QStringLiteral("Out Of Memory"), 1);
        {
            // The limit lives in this block alone, so the checks after it do not run short of
            // memory themselves.
            const AddressSpaceLimit limit(qint64(64) << 20);
            QVERIFY(limit.IsSet());
            if (way == "menu")
                w->mnuPaste->trigger();
            else if (way == "drop")
                Drop(data);
            else if (way == "key")
                QTest::keyClick(area, Qt::Key_Insert, Qt::ShiftModifier);
            else
                contextPaste->trigger();
        }
        // The edit is all or nothing: no part of the huge text may be left behind.
        QCOMPARE(area->Text(), QStringLiteral("kept"));
        // Waits with the event loop running, so a message shown some time after the edit counts as
        // well.
        QTRY_COMPARE(harness->Platform.Messages.size(), 1);
        QCOMPARE(harness->Platform.LastMessage().Style, 48);
        QVERIFY(harness->Platform.ScriptDone());
        area->SetText(QStringLiteral("after"));
        // SetText leaves the caret at the start, so the typed text comes before "after".
        QTest::keyClicks(area, "more ");
        QCOMPARE(area->Text(), QStringLiteral("more after"));
    }

    // Another program's text is read only when it is pasted, and that read can run out of
    // memory itself: each paste of it says so, from opening the menu to the drop, and the
    // document stays as it was.
    void aTextTooLargeToReadIsReportedAtEveryPaste_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Paste from the Edit menu") << "menu";
        QTest::newRow("Paste from the text area's own menu") << "context";
        QTest::newRow("Shift+Insert") << "key";
        QTest::newRow("a drop on the text area") << "drop";
    }
    void aTextTooLargeToReadIsReportedAtEveryPaste() {
        QFETCH(QString, way);
        area->SetText(QStringLiteral("kept"));
        const bool modified = w->document().IsModified();
        // Makes the Edit menu's source fail; the object given to Qt's clipboard below does the
        // same for the key and the area's own menu. Both are set for each row, whichever way it
        // takes.
        harness->Platform.ClipboardTooLarge = true;
        // The clipboard takes ownership of its object, while the dropped one stays on the stack
        // because a drop merely borrows it. As 16-bit characters, HugeText would need 200,000,000
        // bytes, well above the 64 MiB limit set below.
        QGuiApplication::clipboard()->setMimeData(new TextMadeOnRequest(HugeText, u'x'));
        TextMadeOnRequest dropped(HugeText, u'x');
        for (int paste = 1; paste <= 2; ++paste) {
            harness->Platform.ExpectMessage(QStringLiteral("Out Of Memory"), 1);
            {
                const AddressSpaceLimit limit(qint64(64) << 20);
                QVERIFY(limit.IsSet());
                if (way == "menu") {
                    // Emits what opening the Edit menu would emit, without a popup. Paste has to
                    // stay enabled although the text cannot be read, or the user would get no
                    // message at all.
                    QMetaObject::invokeMethod(w->mnuEdit, "aboutToShow");
                    QVERIFY(w->mnuPaste->isEnabled());
                    w->mnuPaste->trigger();
                } else if (way == "context") {
                    // Unlike in the test above, the menu is opened under the limit too, so opening
                    // it must not fail on the text it offers to paste.
                    QMenu* menu = OpenContextMenu();
                    QVERIFY(menu);
                    Choose(menu, "edit-paste");
                } else if (way == "key") {
                    QTest::keyClick(area, Qt::Key_Insert, Qt::ShiftModifier);
                } else {
                    Drop(dropped);
                }
            }
            // The count grows by one per round, so a second failure that stays silent, or one that
            // reports twice, is noticed.
            QTRY_COMPARE(harness->Platform.Messages.size(), paste);
            QCOMPARE(harness->Platform.LastMessage().Style, 48);
        }
        QVERIFY(harness->Platform.ScriptDone());
        QCOMPARE(area->Text(), QStringLiteral("kept"));
        QCOMPARE(w->document().IsModified(), modified);
        // A failed paste must not leave an empty undo step behind.
        QVERIFY(!area->CanUndo());
        QTest::keyClicks(area, "more ");
        QCOMPARE(area->Text(), QStringLiteral("more kept"));
    }

    // When even the message runs out of memory, the editor still goes on.
    void aMessageThatRunsOutOfMemoryItselfDoesNotEndTheEditor_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Paste from the Edit menu") << "menu";
        QTest::newRow("Shift+Insert") << "key";
    }
    void aMessageThatRunsOutOfMemoryItselfDoesNotEndTheEditor() {
        QFETCH(QString, way);
        area->SetText(QStringLiteral("kept"));
        harness->Platform.ClipboardTooLarge = true;
        QGuiApplication::clipboard()->setMimeData(new TextMadeOnRequest(HugeText, u'x'));
        harness->Platform.ExpectMessage(QStringLiteral("Out Of Memory"), 1);
        // Makes the scripted message itself fail, so the handling of the first shortage meets a
        // second one.
        harness->Platform.NextMessageRunsOutOfMemory = true;
        {
            const AddressSpaceLimit limit(qint64(64) << 20);
            QVERIFY(limit.IsSet());
            if (way == "menu")
                w->mnuPaste->trigger();
            else
                QTest::keyClick(area, Qt::Key_Insert, Qt::ShiftModifier);
        }
        // The script is used up once the message has been asked for, even though showing it
        // failed.
        QTRY_VERIFY(harness->Platform.ScriptDone());
        QCOMPARE(area->Text(), QStringLiteral("kept"));
        // The platform's clipboard still counts as too large, so a further paste must report
        // again, this time with a message that works.
        harness->Platform.ExpectMessage(QStringLiteral("Out Of Memory"), 1);
        w->mnuPaste->trigger();
        QVERIFY(harness->Platform.ScriptDone());
        QTest::keyClicks(area, "more ");
        QCOMPARE(area->Text(), QStringLiteral("more kept"));
    }

    // A text that could not be read is not asked for again: the other program's transfer may
    // be left unfinished, and a second request would wait for nothing.
    void aTextThatCouldNotBeReadIsNotAskedForAgainUntilTheClipboardChanges() {
        area->SetText(QStringLiteral("kept"));
        // The clipboard owns the object once it is set, and the pointer is kept just to read its
        // counter.
        auto* offered = new TextMadeOnRequest(HugeText, u'x');
        QGuiApplication::clipboard()->setMimeData(offered);
        for (int paste = 1; paste <= 2; ++paste) {
            harness->Platform.ExpectMessage(QStringLiteral("Out Of Memory"), 1);
            {
                const AddressSpaceLimit limit(qint64(64) << 20);
                QVERIFY(limit.IsSet());
                QTest::keyClick(area, Qt::Key_Insert, Qt::ShiftModifier);
            }
            QTRY_COMPARE(harness->Platform.Messages.size(), paste);
        }
        // Two pastes gave two messages but one read. This must come before the next setMimeData,
        // which replaces the object and ends its life.
        QCOMPARE(offered->Reads, 1);
        QGuiApplication::clipboard()->setMimeData(new TextMadeOnRequest(3, u'y'));
        QTest::keyClick(area, Qt::Key_Insert, Qt::ShiftModifier);
        // New clipboard contents lift the refusal: three characters are read and inserted at the
        // caret, before "kept".
        QCOMPARE(area->Text(), QStringLiteral("yyykept"));
    }

    // Another program sends its text anew at each read: a paste reads it once.
    void anotherProgramsTextIsReadOncePerPaste_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Shift+Insert") << "key";
        QTest::newRow("a drop on the text area") << "drop";
    }
    void anotherProgramsTextIsReadOncePerPaste() {
        QFETCH(QString, way);
        area->SetText(QStringLiteral("kept"));
        // Ownership depends on the way: the clipboard takes the object over, a drop does not, so
        // the drop row deletes it at the end.
        auto* offered = new TextMadeOnRequest(3, u'y');
        if (way == "key") {
            QGuiApplication::clipboard()->setMimeData(offered);
            QTest::keyClick(area, Qt::Key_Insert, Qt::ShiftModifier);
        } else {
            Drop(*offered);
        }
        QCOMPARE(area->Text(), QStringLiteral("yyykept"));
        QCOMPARE(offered->Reads, 1);
        if (way == "drop")
            delete offered;
    }
};

// The class is declared in a .cpp file, so moc's output has to be included here, after the
// declaration.
QTEST_MAIN(tst_TextArea)
#include "tst_TextArea.moc"

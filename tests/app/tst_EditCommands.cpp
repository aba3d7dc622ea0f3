/*
 * Runs editing commands through the main window and checks the text, selection, clipboard,
 * modified flag and undo history they leave. Commands are started by calling the handler, by
 * triggering the menu's action or by pressing the shortcut, and tests that press keys make the
 * window active first. Most tests set their text with Start, while those about undo type it, so
 * that there are steps to take back. The clipboard is the fake platform's, so a test can fill it
 * beforehand and read it afterwards.
 */
#include "MainWindowHarness.h"
#include "TextAreaHelpers.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

// The Edit menu's commands, run through the main window with the fake clipboard.
class tst_EditCommands : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    frmMainForm* w = nullptr;
    ClientTextArea* area = nullptr;

    FakePlatform& platform() { return harness->Platform; }
    QString Text() const { return area->Text(); }
    void Start(const QString& text) {
        area->SetText(text);
        // Cleared after the text is set, so that a later IsModified speaks of the command alone
        // and not of this preparation.
        w->document().SetModified(false);
    }
    // Finds the action by its object name. A name that matches nothing gives null.
    QAction* Item(const QString& name) { return w->findChild<QAction*>(name); }

private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
        // Belongs to the window, so it is good only until the harness is reset.
        area = w->txtClientArea;
    }
    void cleanup() {
        // The script lives in the harness, so it is checked before the harness goes.
        QVERIFY2(platform().ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void cutPutsExactlyTheSelectionOnTheClipboardAndRemovesIt() {
        Start("one\ntwo\u00A0three");
        // An earlier content shows that the cut replaces what the clipboard held.
        platform().Clipboard = "old";
        Select(area, 2, 7); // "e\ntwo\u00A0t"
        w->mnuCut_Click();
        // The no-break space has to arrive as itself, not as an ordinary space.
        QCOMPARE(platform().Clipboard, QStringLiteral("e\ntwo\u00A0t"));
        // The seven characters from position 2 are gone, which leaves "on" and "hree" joined, with
        // the caret where they meet.
        QCOMPARE(Text(), QStringLiteral("onhree"));
        QCOMPARE(CaretOf(area), 2);
        QVERIFY(!area->HasSelection());
        QVERIFY(w->document().IsModified());
    }

    void copyPutsTheSelectionOnTheClipboardAndLeavesTheText() {
        Start("one\ntwo\u00A0three");
        platform().Clipboard = "old";
        Select(area, 2, 7);
        w->mnuCopy_Click();
        QCOMPARE(platform().Clipboard, QStringLiteral("e\ntwo\u00A0t"));
        QCOMPARE(Text(), QStringLiteral("one\ntwo\u00A0three"));
        // The selection has to survive the copy, unlike after a cut.
        QCOMPARE(SelectedOf(area), QStringLiteral("e\ntwo\u00A0t"));
        QVERIFY(!w->document().IsModified());
    }

    // Each command is enabled by an earlier opening of the Edit menu, then the state changes
    // and the command runs by its shortcut: it must test again and change nothing.
    void aShortcutBetweenMenuOpeningsChangesNothingWhenThereIsNothingToDo_data() {
        // Each row names the action to look up and the letter pressed with Ctrl.
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("key");
        QTest::newRow("Cut, nothing selected") << "mnuCut" << int(Qt::Key_X);
        QTest::newRow("Copy, nothing selected") << "mnuCopy" << int(Qt::Key_C);
        QTest::newRow("Paste, empty clipboard") << "mnuPaste" << int(Qt::Key_V);
        QTest::newRow("Select All, empty text") << "mnuSelectAll" << int(Qt::Key_A);
        QTest::newRow("Delete, nothing selected") << "mnuDelete" << int(Qt::Key_D);
        QTest::newRow("Lower case, nothing selected") << "mnuMakeLowerCase" << int(Qt::Key_L);
        QTest::newRow("Upper case, nothing selected") << "mnuMakeUpperCase" << int(Qt::Key_U);
    }
    void aShortcutBetweenMenuOpeningsChangesNothingWhenThereIsNothingToDo() {
        QFETCH(QString, item);
        QFETCH(int, key);
        // A shortcut reaches its action only in the active window.
        QVERIFY(ShowActive(w));
        const bool selectAll = item == QLatin1String("mnuSelectAll");
        // Select All needs some text to be enabled at first, and the other commands need a
        // selection to take away later.
        Start(selectAll ? "a" : "Some Text");
        Select(area, 2, 3);
        platform().Clipboard = "kept";
        // Stands for opening the Edit menu, which enables the items by what is selected and on the
        // clipboard at that moment.
        w->mnuEdit_Click();
        QVERIFY(Item(item)->isEnabled());

        // Takes away what the command needs without opening the menu again, so the item stays as
        // enabled as it was. Placing the caret drops the selection, and for Select All the text
        // itself goes.
        if (selectAll)
            Start(QString());
        else
            PlaceCaret(area, 4);
        // Paste depends on the clipboard and not on a selection, so its row empties that as well.
        if (item == QLatin1String("mnuPaste"))
            platform().Clipboard.clear();
        const QString before = Text();
        const QString clipboard = platform().Clipboard;
        QSignalSpy triggered(Item(item), &QAction::triggered);
        QTest::keyClick(area, Qt::Key(key), Qt::ControlModifier);

        // The action must have fired once. Without this, a shortcut that never arrived would also
        // leave everything unchanged and pass.
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(Text(), before);
        QCOMPARE(platform().Clipboard, clipboard);
        QVERIFY(!area->HasSelection());
        // The caret stays where the preparation left it: at 4, or at 0 in the emptied text.
        QCOMPARE(CaretOf(area), selectAll ? 0 : 4);
        QVERIFY(!w->document().IsModified());
    }

    void cutAndCopyWithTextSelectedWorkByShortcut_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("textAfter");
        // Positions 2 to 5 hold "me T", so a cut leaves "So" and "ext". A copy leaves the text
        // whole.
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << "Soext";
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << "Some Text";
    }
    void cutAndCopyWithTextSelectedWorkByShortcut() {
        QFETCH(int, key);
        QFETCH(QString, textAfter);
        QVERIFY(ShowActive(w));
        Start("Some Text");
        Select(area, 2, 4);
        QTest::keyClick(area, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(platform().Clipboard, QStringLiteral("me T"));
        QCOMPARE(Text(), textAfter);
    }

    void pasteReplacesTheSelectionOrInsertsAtTheCaret_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<int>("caretAfter");
        QTest::newRow("at the caret") << "XY" << 2 << 0 << "abXYcdef" << 4;
        // The caret ends after the inserted text, wherever the selection ended: 1 plus the two
        // characters of "XY" is 3.
        QTest::newRow("over a selection") << "XY" << 1 << 3 << "aXYef" << 3;
        QTest::newRow("at the end") << "XY" << 6 << 0 << "abcdefXY" << 8;
        QTest::newRow("line breaks") << "1\n2" << 3 << 0 << "abc1\n2def" << 6;
        // The four characters on the clipboard become three in the text, as CR LF turns into one
        // line break. The caret is therefore at 3 + 3 = 6, as in the row above.
        QTest::newRow("CR LF from another program") << "1\r\n2" << 3 << 0 << "abc1\n2def" << 6;
    }
    void pasteReplacesTheSelectionOrInsertsAtTheCaret() {
        QFETCH(QString, clipboard);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, textAfter);
        QFETCH(int, caretAfter);
        Start("abcdef");
        platform().Clipboard = clipboard;
        Select(area, start, length);
        w->mnuPaste_Click();
        QCOMPARE(Text(), textAfter);
        QCOMPARE(CaretOf(area), caretAfter);
        QVERIFY(!area->HasSelection());
        // Line breaks are converted on the way into the text. The clipboard itself keeps its CR
        // LF.
        QCOMPARE(platform().Clipboard, clipboard);
        QVERIFY(w->document().IsModified());
    }

    void pasteByShortcutInsertsTheClipboard() {
        QVERIFY(ShowActive(w));
        Start("ab");
        PlaceCaret(area, 1);
        platform().Clipboard = "--";
        QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Text(), QStringLiteral("a--b"));
    }

    void selectAllSelectsTheWholeText() {
        QVERIFY(ShowActive(w));
        Start("ab\ncd\n");
        PlaceCaret(area, 3);
        QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(area->SelStart(), 0);
        // Six counts both line breaks, the one at the very end included.
        QCOMPARE(area->SelLength(), 6);
        QCOMPARE(SelectedOf(area), QStringLiteral("ab\ncd\n"));
        QVERIFY(!w->document().IsModified());
    }

    void deleteRemovesTheSelectionAndLeavesTheClipboard() {
        Start("ab\ncd");
        platform().Clipboard = "kept";
        Select(area, 1, 3);
        w->mnuDelete_Click();
        // The selection is "b", the line break and "c", so the two lines become one.
        QCOMPARE(Text(), QStringLiteral("ad"));
        QCOMPARE(CaretOf(area), 1);
        QCOMPARE(platform().Clipboard, QStringLiteral("kept"));
        QVERIFY(w->document().IsModified());
    }

    // Where a letter grows on conversion, the selection has to grow with it, so its new length is
    // a column of its own. Positions and lengths count QString's UTF-16 units.
    void caseConversionConvertsAndSelectsTheConvertedText_data() {
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<int>("lengthAfter");
        // The eight characters from position 2 end at the exclamation mark. The "x" and "y"
        // outside must keep their case.
        QTest::newRow("upper: only letters change")
            << true << "x aB1-c,\u00E9! y" << 2 << 8 << "x AB1-C,\u00C9! y" << 8;
        QTest::newRow("lower: only letters change")
            << false << "X Ab1-C,\u00C9! Y" << 2 << 8 << "X ab1-c,\u00E9! Y" << 8;
        QTest::newRow("upper across a line break") << true << "ab\ncd" << 1 << 3 << "aB\nCd" << 3;
        // Six characters are selected and seven come back, so the selection is one longer while
        // "hier" moves along by one.
        QTest::newRow("upper: sharp s becomes SS")
            << true << "Die Stra\u00DFe hier" << 4 << 6 << "Die STRASSE hier" << 7;
        // The ligature is a single character that becomes "FI", so three characters turn into
        // four.
        QTest::newRow("upper: a ligature becomes two letters")
            << true << "\uFB01ne" << 0 << 3 << "FINE" << 4;
        // Long enough to pass 32,767, the largest signed 16-bit number, both in the length of a
        // selection and in where it starts.
        const QString longText = QString(40000, 'a') + QString(40000, 'B');
        QTest::newRow("lower: longer than 32,767")
            << false << longText << 0 << 80000 << QString(40000, 'a') + QString(40000, 'b')
            << 80000;
        // The selection lies across the change of letters at 40000: ten "a" are converted, and ten
        // "B" are upper case already.
        QTest::newRow("upper: starting beyond 32,767")
            << true << longText << 39990 << 20
            << QString(39990, 'a') + QString(10, 'A') + QString(40000, 'B') << 20;
    }
    void caseConversionConvertsAndSelectsTheConvertedText() {
        QFETCH(bool, upper);
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, textAfter);
        QFETCH(int, lengthAfter);
        Start(text);
        Select(area, start, length);
        if (upper)
            w->mnuMakeUpperCase_Click();
        else
            w->mnuMakeLowerCase_Click();
        QCOMPARE(Text(), textAfter);
        QCOMPARE(area->SelStart(), start);
        QCOMPARE(area->SelLength(), lengthAfter);
        // The text selected afterwards must be the converted text itself, not merely a stretch of
        // the right length.
        QCOMPARE(SelectedOf(area), textAfter.mid(start, lengthAfter));
    }

    void caseConversionByShortcut_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("textAfter");
        // The selection is "cD", one letter of each case, so either shortcut has something to
        // change and something to leave. The "B" before it and the "E" after it must stay.
        QTest::newRow("Ctrl+L") << int(Qt::Key_L) << "aBcdE";
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << "aBCDE";
    }
    void caseConversionByShortcut() {
        QFETCH(int, key);
        QFETCH(QString, textAfter);
        QVERIFY(ShowActive(w));
        Start("aBcDE");
        Select(area, 2, 2);
        QTest::keyClick(area, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(Text(), textAfter);
        QCOMPARE(SelectedOf(area), textAfter.mid(2, 2));
    }

    void undoSendsCtrlZToTheTextAreaWhichUndoes() {
        QVERIFY(ShowActive(w));
        QTest::keyClicks(area, "abc");
        // The keystroke goes to whatever has the focus, so the command has to give the focus back
        // to the text area before it sends the key.
        w->setFocus(); // the focus was elsewhere in the window
        w->mnuUndo->trigger();
        QCOMPARE(platform().KeystrokesSent, QStringList({"^Z"}));
        QVERIFY(area->hasFocus());
        // The undo comes by way of a sent keystroke and may not have happened when trigger()
        // returns, so the check waits for it.
        QTRY_COMPARE(Text(), QString());
    }

    // Every command is one step of the text area's undo history, kept apart from the typing
    // before and after it.
    void eachCommandIsOneUndoStep_data() {
        // The commands act on "typedTeXt" with "TeX" selected, so in each row the "t" at the end
        // is what follows the selection.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("textAfter");
        QTest::newRow("Cut") << "mnuCut"
                             << "typedt";
        QTest::newRow("Paste") << "mnuPaste"
                               << "typed[clip]t";
        QTest::newRow("Lower case") << "mnuMakeLowerCase"
                                    << "typedtext";
        QTest::newRow("Upper case") << "mnuMakeUpperCase"
                                    << "typedTEXt";
        QTest::newRow("Delete") << "mnuDelete"
                                << "typedt";
        // The expected date and time are fixed texts, so this row and the next two need a platform
        // whose clock stands still.
        QTest::newRow("Date and Time") << "mnuDateTime"
                                       << "typed22/12/2026 13:45:07t";
        QTest::newRow("Date") << "mnuDate"
                              << "typed22/12/2026t";
        QTest::newRow("Time") << "mnuTime"
                              << "typed13:45:07t";
        QTest::newRow("Horizontal Line") << "mnuHorizontalLine"
                                         << "typed" + QString(61, '-') + "\nt";
        QTest::newRow("HTML Comment") << "mnuHTMLComment"
                                      << "typed<!--   -->t";
    }
    void eachCommandIsOneUndoStep() {
        QFETCH(QString, item);
        QFETCH(QString, textAfter);
        QVERIFY(ShowActive(w));
        QTest::keyClicks(area, "TeXt");
        // Moving the caret between the two typings makes them separate steps, so "TeXt" can remain
        // when "typed" is undone.
        PlaceCaret(area, 0);
        QTest::keyClicks(area, "typed");
        Select(area, 5, 3);
        platform().Clipboard = "[clip]";
        // Triggered as the menu would do it, with the typing just before it still open to being
        // joined by another step.
        Item(item)->trigger();
        QCOMPARE(Text(), textAfter);

        // One undo has to bring back the replaced "TeX" and take away what was inserted. If the
        // command had made two steps, the text in between would show here.
        w->mnuUndo->trigger();
        QTRY_COMPARE(Text(), QStringLiteral("typedTeXt"));
        // The second undo takes away "typed" and no more, which shows that the command had not
        // merged with the typing before it.
        w->mnuUndo->trigger();
        QTRY_COMPARE(Text(), QStringLiteral("TeXt"));
    }

    // A copy changes nothing, so the undo history is as it was: the typing before it goes.
    void typingStaysUndoableAfterACopy_data() {
        QTest::addColumn<bool>("selectAll");
        QTest::newRow("a selection") << false;
        QTest::newRow("Select All") << true;
    }
    void typingStaysUndoableAfterACopy() {
        QFETCH(bool, selectAll);
        QVERIFY(ShowActive(w));
        QTest::keyClicks(area, "abc");
        if (selectAll)
            QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
        else
            QTest::keyClick(area, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(area, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(platform().Clipboard, QStringLiteral("abc"));
        // Drops the selection and puts the caret back at the end, where the typing left it.
        QTest::keyClick(area, Qt::Key_End);
        QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
        // A single undo empties the text, so the copy has added no step of its own.
        QCOMPARE(Text(), QString());
    }

    void typingAfterACommandIsAStepOfItsOwn() {
        QVERIFY(ShowActive(w));
        QTest::keyClicks(area, "a");
        w->mnuDate_Click();
        // Typed right after the inserted date. The first undo must take only this "b", and the
        // second only the date, which leaves the "a" typed before.
        QTest::keyClicks(area, "b");
        QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Text(), QStringLiteral("a22/12/2026"));
        QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Text(), QStringLiteral("a"));
    }
};

QTEST_MAIN(tst_EditCommands)
#include "tst_EditCommands.moc"

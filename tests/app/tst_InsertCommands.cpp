/*
 * Runs the commands that insert the date, the time, a ruler and an HTML comment, and compares the
 * whole text and the caret afterwards. The commands are reached in three ways: by triggering the
 * named menu action, by pressing its key in an active window, and by calling the window's click
 * method. Expected values are exact because the harness's clock is fixed. The data rows place the
 * caret or a selection first, as an insertion has to replace what is selected and leave nothing
 * selected behind.
 */
#include "MainWindowHarness.h"
#include "TextAreaHelpers.h"

#include <QAction>
#include <QTest>

// The Insert menu's commands, with the fake clock's texts "22/12/2026" and "13:45:07".
class tst_InsertCommands : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    frmMainForm* w = nullptr;
    // The text area of the current window, set together with w by init and no longer valid once
    // cleanup has dropped the harness.
    ClientTextArea* area = nullptr;

    // Searches the window's children by object name, so the names in the data rows must match
    // those of the actions exactly.
    QAction* Item(const QString& name) { return w->findChild<QAction*>(name); }

private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
        area = w->txtClientArea;
    }
    void cleanup() {
        QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void theClockTextsReplaceTheSelection_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("Date and Time: date, one blank, time") << "mnuDateTime"
                                                              << "22/12/2026 13:45:07";
        QTest::newRow("Date") << "mnuDate"
                              << "22/12/2026";
        QTest::newRow("Time") << "mnuTime"
                              << "13:45:07";
    }
    void theClockTextsReplaceTheSelection() {
        QFETCH(QString, item);
        QFETCH(QString, inserted);
        area->SetText("on [this] day");
        // Offset 3 with length 6 covers "[this]", brackets included.
        Select(area, 3, 6);
        Item(item)->trigger();
        QCOMPARE(area->Text(), "on " + inserted + " day");
        // The caret ends right behind the insertion: for the date, 3 + 10 gives 13, and for date
        // and time, 3 + 19 gives 22.
        QCOMPARE(CaretOf(area), 3 + inserted.size());
        QVERIFY(!area->HasSelection());
    }

    void theClockTextsComeInAtTheCaretByTheirKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("F5") << int(Qt::Key_F5) << "22/12/2026 13:45:07";
        QTest::newRow("F8") << int(Qt::Key_F8) << "22/12/2026";
        QTest::newRow("F9") << int(Qt::Key_F9) << "13:45:07";
    }
    void theClockTextsComeInAtTheCaretByTheirKeys() {
        QFETCH(int, key);
        QFETCH(QString, inserted);
        // The keys are menu shortcuts, which work only in an active window; triggering an action
        // directly, as above, needs none.
        QVERIFY(ShowActive(w));
        QTest::keyClicks(area, "ab");
        // Between "a" and "b", so an insertion at either end of the text would be noticed.
        PlaceCaret(area, 1);
        QTest::keyClick(area, Qt::Key(key));
        QCOMPARE(area->Text(), "a" + inserted + "b");
    }

    void theRulerIs61HyphensAndALineBreak_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<int>("caretAfter");
        // 61 hyphens and the line break are 62 characters, so the caret moves to the start plus
        // 62: 0 gives 62, 2 gives 64 and 1 gives 63. No break is put in front, so in mid-line the
        // ruler joins the text before it.
        const QString ruler = QString(61, '-') + '\n';
        QTest::newRow("empty text") << "" << 0 << 0 << ruler << 62;
        QTest::newRow("mid-line, from the caret on")
            << "abcd" << 2 << 0 << "ab" + ruler + "cd" << 64;
        QTest::newRow("over a selection") << "a[x]b" << 1 << 3 << "a" + ruler + "b" << 63;
    }
    void theRulerIs61HyphensAndALineBreak() {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, textAfter);
        QFETCH(int, caretAfter);
        area->SetText(text);
        // A length of 0 only places the caret, so one call serves the rows with and without a
        // selection.
        Select(area, start, length);
        w->mnuHorizontalLine_Click();
        QCOMPARE(area->Text(), textAfter);
        QCOMPARE(CaretOf(area), caretAfter);
        // The caret stands at the start of the line after the ruler.
        QCOMPARE(area->Text().at(CaretOf(area) - 1), QLatin1Char('\n'));
        QVERIFY(w->document().IsModified());
    }

    // The inserted text is four characters, three blanks and three characters. The caret goes
    // behind the first blank, five past the start: 0 gives 5, 2 gives 7 and 3 gives 8. A selection
    // is replaced, not wrapped in the comment.
    void theHtmlCommentPutsTheCaretBetweenItsBlanks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<int>("caretAfter");
        QTest::newRow("empty text") << "" << 0 << 0 << "<!--   -->" << 5;
        QTest::newRow("over a selection") << "ab[XY]cd" << 2 << 4 << "ab<!--   -->cd" << 7;
        QTest::newRow("at the end") << "p\nq" << 3 << 0 << "p\nq<!--   -->" << 8;
    }
    void theHtmlCommentPutsTheCaretBetweenItsBlanks() {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, textAfter);
        QFETCH(int, caretAfter);
        area->SetText(text);
        Select(area, start, length);
        w->mnuHTMLComment_Click();
        QCOMPARE(area->Text(), textAfter);
        QCOMPARE(CaretOf(area), caretAfter);
        QVERIFY(!area->HasSelection());
    }

    void typingAfterTheHtmlCommentFillsIt() {
        QVERIFY(ShowActive(w));
        QTest::keyClick(area, Qt::Key_F7);
        QTest::keyClicks(area, "note");
        // One blank stands before the typed word and two after it, which shows that the caret was
        // left behind the first of the three.
        QCOMPARE(area->Text(), QStringLiteral("<!-- note  -->"));
    }
};

QTEST_MAIN(tst_InsertCommands)
#include "tst_InsertCommands.moc"

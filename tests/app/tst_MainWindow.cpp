/*
 * Checks the main window's fixed design and the rules that keep it in step with its document:
 * captions, shortcuts, menu states, fonts, colours and layout. Each test starts with a fresh
 * window from the harness, whose fake platform supplies the clipboard and the scripted message
 * answers. Menu rules are mostly run by calling their handlers directly, and one test checks that
 * opening a menu reaches its handler. Tests of shortcuts and layout first show and activate the
 * window, since Qt matches window shortcuts only in an active window.
 */
#include "MainWindowHarness.h"
#include "TextAreaHelpers.h"
#include "app/Caption.h"
#include "app/ClientTextArea.h"
#include "platform/ColorValue.h"
#include "platform/NativePath.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

class tst_MainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    // Borrowed from the harness, and valid from init until cleanup resets it.
    frmMainForm* w = nullptr;

    // Searches the whole tree below the window by object name and gives null when nothing matches.
    // Where several actions share a name, as the four mnuFiles do, the first one found is
    // returned.
    QAction* Item(const QString& name) {
        const auto items = w->findChildren<QAction*>(name);
        return items.isEmpty() ? nullptr : items.first();
    }
    // The keys go straight to the text area, wherever the keyboard focus is, and act at its
    // current caret.
    void Type(const QString& text) { QTest::keyClicks(w->txtClientArea, text); }

private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
    }
    void cleanup() {
        // Asked while the platform still exists. An answer left over means that a question or
        // dialog the test expected did not appear.
        QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void loadLeavesAnUntitledUnmodifiedDocument() {
        QCOMPARE(w->windowTitle(), QStringLiteral("Untitled - Tyloran"));
        QVERIFY(!w->document().IsModified());
        QVERIFY(!w->mnuFind->isEnabled());
    }

    void theMenuBarHoldsTheSixMenus() {
        QStringList captions;
        // The ampersands marking the access keys are part of the compared text, and so is the
        // order of the menus.
        for (QAction* a : w->menuBar()->actions())
            captions << a->text();
        QCOMPARE(captions,
                 QStringList({"&File", "&Edit", "&Search", "&Insert", "&Options", "&Help"}));
    }

    void everyItemHasItsCaptionAndShortcut_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        // The object name also names the data row, so a failure tells which item is wrong.
        const auto row = [](const char* n, const char* c, const char* s) {
            QTest::newRow(n) << QString::fromLatin1(n) << QString::fromLatin1(c)
                             << QString::fromLatin1(s);
        };
        // The trailing spaces belong to the captions and are compared exactly, so an editor that
        // trims strings here breaks the test. An empty third argument stands for an item without a
        // shortcut.
        row("mnuNew", "&New            ", "Ctrl+N");
        row("mnuOpen", "&Open            ", "Ctrl+O");
        row("mnuSave", "&Save            ", "Ctrl+S");
        row("mnuSaveAs", "Save &As            ", "");
        row("mnuProperties", "&Properties...         ", "Ctrl+P");
        row("mnuExit", "E&xit            ", "F4");
        row("mnuUndo", "Undo", "");
        row("mnuCut", "&Cut            ", "Ctrl+X");
        row("mnuCopy", "C&opy            ", "Ctrl+C");
        row("mnuPaste", "&Paste            ", "Ctrl+V");
        row("mnuSelectAll", "Select &All", "Ctrl+A");
        row("mnuMakeLowerCase", "Make &Lower Case      ", "Ctrl+L");
        row("mnuMakeUpperCase", "Make &Upper Case      ", "Ctrl+U");
        row("mnuDelete", "&Delete            ", "Ctrl+D");
        row("mnuFind", "&Find...         ", "Ctrl+F");
        row("mnuFindNext", "Find &Next            ", "F3");
        row("mnuFindReplace", "Find and &Replace...         ", "Ctrl+F3");
        row("mnuDateTime", "Date a&nd Time            ", "F5");
        row("mnuDate", "&Date            ", "F8");
        row("mnuTime", "&Time            ", "F9");
        row("mnuHorizontalLine", "&Horizontal Line", "F6");
        row("mnuHTMLComment", "HTML &Comment            ", "F7");
        row("mnuEditorSettings", "&Editor Settings...", "Ctrl+T");
        row("mnuClearFileHistory", "&Clear File History        ", "Ctrl+H");
        row("mnuClearFolderHistory", "Clear &Folder History        ", "Ctrl+I");
        row("mnuDefaultAppWindowSettings", "&Default App Window Settings", "Ctrl+J");
        row("mnuAbout", "&About            ", "F1");
    }
    void everyItemHasItsCaptionAndShortcut() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        // Item searches below w, so w has to point at this new window before the lookup.
        w = &harness->Create(false); // as created, before Load's New
        QAction* item = Item(name);
        QVERIFY(item);
        QCOMPARE(item->text(), caption);
        // The portable form gives "Ctrl+N" on every platform and in every language, where the
        // native form may differ.
        QCOMPARE(item->shortcut().toString(QKeySequence::PortableText), shortcut);
        QVERIFY(item->isVisible());
        // As created, Find is still enabled and Find Next alone is disabled. Loading then disables
        // Find as well, as loadLeavesAnUntitledUnmodifiedDocument checks.
        QCOMPARE(item->isEnabled(), name != QLatin1String("mnuFindNext"));
    }

    void theFileMenuHasItsOrderWithHiddenRecentFiles() {
        QStringList names;
        // Visibility is folded into the name, so one comparison covers which items there are,
        // their order and which are hidden. The separators are named for the same purpose.
        for (QAction* a : w->mnuFile->actions())
            names << a->objectName() + (a->isVisible() ? "" : "(hidden)");
        QCOMPARE(names,
                 QStringList({"mnuNew", "mnuOpen", "sep1", "mnuSave", "mnuSaveAs", "sep12",
                              "mnuProperties", "sep2", "mnuFiles(hidden)", "mnuFiles(hidden)",
                              "mnuFiles(hidden)", "mnuFiles(hidden)", "sep5(hidden)", "mnuExit"}));
        for (QAction* a : w->mnuFiles)
            QCOMPARE(a->text(), QString());
    }

    void theCaptionRule() {
        // A bare program name gains "Untitled - " in front, while a caption that already names a
        // document has that name replaced. Going from "notes.txt - Tyloran" back to untitled
        // therefore does not pile up both names.
        QCOMPARE(UntitledCaption("Tyloran"), QStringLiteral("Untitled - Tyloran"));
        QCOMPARE(DocumentCaption("notes.txt", "Untitled - Tyloran"),
                 QStringLiteral("notes.txt - Tyloran"));
        QCOMPARE(UntitledCaption("notes.txt - Tyloran"), QStringLiteral("Untitled - Tyloran"));
    }

    void aTitleThatIsNotUtf8ShowsTheReplacementCharacter() {
        // The byte E9 opens a three-byte UTF-8 sequence, but the full stop after it cannot
        // continue one. That single byte becomes U+FFFD, and ".txt" survives whole.
        QCOMPARE(DocumentCaption(PathFromNative("caf\xe9.txt"), "Untitled - Tyloran"),
                 QStringLiteral("caf\uFFFD.txt - Tyloran"));
    }

    void typingMarksModifiedAndEnablesFindButNotFindNext() {
        Type("a");
        QVERIFY(w->document().IsModified());
        QVERIFY(w->mnuFind->isEnabled());
        QVERIFY(w->mnuFindReplace->isEnabled());
        QVERIFY(!w->mnuFindNext->isEnabled());
    }

    void deletingTheLastCharacterMarksModifiedAndLeavesTheSearchItems() {
        Type("a");
        w->document().SetModified(false);
        // The search items are set to a mixture, Find off and Find Next on, so that a change
        // handler touching either of them on empty text would show. Clearing the modified flag
        // likewise proves that the deletion itself sets it again.
        w->DisableSearchMenus();
        w->mnuFindNext->setEnabled(true);
        QTest::keyClick(w->txtClientArea, Qt::Key_Backspace);
        QVERIFY(w->txtClientArea->IsEmpty());
        QVERIFY(w->document().IsModified());
        QVERIFY(!w->mnuFind->isEnabled());
        QVERIFY(w->mnuFindNext->isEnabled());
    }

    void changingTheFontOrColoursIsNoChangeOfText() {
        // Restyling must not pass for an edit, or a user who changed only the looks would be asked
        // to save.
        w->txtClientArea->SetFontName("Serif");
        w->txtClientArea->SetFontSize(14);
        w->txtClientArea->SetBackColor(0x00FFFF);
        QVERIFY(!w->document().IsModified());
    }

    void anAllocationFailureInChangeTrackingPutsTheTextOnTheClipboard() {
        Type("precious");
        // Set after "precious" is typed, so the failure strikes only while the "!" is being
        // tracked. By then the text area already holds the new character, which is why the
        // clipboard is expected to have "precious!". The exception must be caught before it
        // reaches Qt's event delivery, which does not support exceptions passing through it.
        w->TextIsEmpty = []() -> bool { throw std::bad_alloc(); };
        harness->Platform.ExpectMessage("Out Of Memory", 1);
        Type("!");
        QCOMPARE(harness->Platform.Messages.size(), 1);
        const auto& m = harness->Platform.Messages.first();
        QCOMPARE(m.Text,
                 QStringLiteral(
                     "Not enough memory available to complete this operation.Quit one "
                     "or more applications to increase available memory,and then try again."));
        QCOMPARE(m.Style, 48);
        QCOMPARE(harness->Platform.Clipboard, QStringLiteral("precious!"));
        QVERIFY(w->document().IsModified());
    }

    void theFileMenuEnablesPropertiesOnlyForABoundDocument() {
        // The handler is called directly, as opening the menu would do. The item's state is worked
        // out at that moment, so it has to run again after Bind.
        w->mnuFile_Click();
        QVERIFY(!w->mnuProperties->isEnabled());
        w->document().Bind("/tmp/notes.txt", "notes.txt");
        w->mnuFile_Click();
        QVERIFY(w->mnuProperties->isEnabled());
    }

    void theEditMenuFollowsSelectionClipboardAndText() {
        w->mnuEdit_Click();
        for (QAction* a : {w->mnuCut, w->mnuCopy, w->mnuMakeLowerCase, w->mnuMakeUpperCase,
                           w->mnuDelete, w->mnuPaste, w->mnuSelectAll})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        // Undo stays enabled even though nothing has been typed yet; the menu rule does not look
        // at the undo history.
        QVERIFY(w->mnuUndo->isEnabled());

        // Text and a filled clipboard are enough for Paste and Select All, but Cut still needs a
        // selection.
        Type("hello");
        harness->Platform.Clipboard = "x";
        w->mnuEdit_Click();
        QVERIFY(!w->mnuCut->isEnabled());
        QVERIFY(w->mnuPaste->isEnabled());
        QVERIFY(w->mnuSelectAll->isEnabled());

        // Shift+Left selects the "o" before the caret, which turns on the items that need a
        // selection.
        QTest::keyClick(w->txtClientArea, Qt::Key_Left, Qt::ShiftModifier);
        w->mnuEdit_Click();
        for (QAction* a :
             {w->mnuCut, w->mnuCopy, w->mnuMakeLowerCase, w->mnuMakeUpperCase, w->mnuDelete})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    }

    void theSearchMenuOnEmptyTextDisablesAllThree() {
        Type("a");
        // Find Next is switched on by hand because emptying the text leaves it as it is; it is
        // opening the Search menu that turns all three off. When there is text again, the menu
        // brings back Find but not Find Next.
        w->mnuFindNext->setEnabled(true);
        QTest::keyClick(w->txtClientArea, Qt::Key_Backspace);
        w->mnuSearch_Click();
        QVERIFY(!w->mnuFind->isEnabled());
        QVERIFY(!w->mnuFindNext->isEnabled());
        QVERIFY(!w->mnuFindReplace->isEnabled());
        Type("b");
        w->mnuSearch_Click();
        QVERIFY(w->mnuFind->isEnabled());
        QVERIFY(!w->mnuFindNext->isEnabled());
    }

    void openingAMenuRunsItsRule() {
        QVERIFY(ShowActive(w));
        w->document().Bind("/tmp/x.txt", "x.txt");
        w->mnuProperties->setEnabled(false);
        // Emits the signal without putting a menu on the screen, where a popup would wait for
        // input. This proves the connection to the handler that other tests call themselves.
        QMetaObject::invokeMethod(w->mnuFile, "aboutToShow");
        QVERIFY(w->mnuProperties->isEnabled());
    }

    void windowShortcutsWinOverTheTextAreasOwnKeys_data() {
        // The key travels as an int, a type test data columns know already, and is turned back
        // into a Qt::Key where it is pressed.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("item");
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << "mnuSelectAll";
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << "mnuCopy";
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << "mnuPaste";
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << "mnuCut";
        QTest::newRow("Ctrl+D") << int(Qt::Key_D) << "mnuDelete";
    }
    void windowShortcutsWinOverTheTextAreasOwnKeys() {
        QFETCH(int, key);
        QFETCH(QString, item);
        QVERIFY(ShowActive(w));
        Type("abc");
        // With the caret before "abc" and nothing selected, a key the text area handled itself
        // would show: deleting forward changes the text, and selecting all leaves a selection.
        QTest::keyClick(w->txtClientArea, Qt::Key_Home);
        // Without its command, only what the text area itself did with the key is left to see.
        QObject::disconnect(Item(item), &QAction::triggered, w, nullptr);
        QSignalSpy triggered(Item(item), &QAction::triggered);
        QTest::keyClick(w->txtClientArea, Qt::Key(key), Qt::ControlModifier);
        // Exactly one trigger shows that the shortcut reached its action; the checks after it show
        // that the key did not act twice.
        QCOMPARE(triggered.count(), 1);
        // The text area did not act on the key itself.
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("abc"));
        QVERIFY(!w->txtClientArea->HasSelection());
    }

    void aDisabledItemsShortcutDoesNothing() {
        QVERIFY(ShowActive(w));
        Type("abc");
        QTest::keyClick(w->txtClientArea, Qt::Key_Home);
        w->mnuEdit_Click(); // nothing selected: Delete is disabled
        QVERIFY(!w->mnuDelete->isEnabled());
        QSignalSpy triggered(w->mnuDelete, &QAction::triggered);
        // A disabled action lets its shortcut go unused, so the key may reach the text area. The
        // unchanged text shows that nothing there deletes the "a" instead.
        QTest::keyClick(w->txtClientArea, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(triggered.count(), 0);
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("abc"));
    }

    void theDesignedFontIsFixedsysAndRendersMonospaced() {
        QCOMPARE(w->txtClientArea->FontName(), QStringLiteral("Fixedsys"));
        QCOMPARE(w->txtClientArea->FontSize(), 9.0f);
        // FontName gives the name that was asked for, whether or not such a font is installed.
        // QFontInfo describes the font really used, so this covers the substitute too.
        QVERIFY(QFontInfo(w->txtClientArea->font()).fixedPitch());
    }

    void theDesignedColoursFollowTheDesktopPalette() {
        // The colours are held as system colour values rather than fixed RGB, which is what lets
        // them follow the palette set below.
        QCOMPARE(w->txtClientArea->BackColor(), SystemColorValue(SystemColor::WindowBackground));
        QCOMPARE(w->txtClientArea->ForeColor(), SystemColorValue(SystemColor::WindowText));
        const QPalette original = QApplication::palette();
        QPalette dark = original;
        dark.setColor(QPalette::Base, QColor(20, 20, 20));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        QApplication::setPalette(dark);
        QCOMPARE(w->txtClientArea->palette().color(QPalette::Base), QColor(20, 20, 20));
        QCOMPARE(w->txtClientArea->palette().color(QPalette::Text), QColor(230, 230, 230));
        // The palette belongs to the application object that all tests of this program share, so
        // it is put back for the tests that follow.
        QApplication::setPalette(original);
    }

    void anRgbColourStaysWhenThePaletteChanges() {
        // Blue is the highest of the three colour bytes and red the lowest: 0x00FFFF00 has red 0,
        // green 255 and blue 255.
        w->txtClientArea->SetBackColor(0x00FFFF00); // cyan
        const QPalette original = QApplication::palette();
        QPalette other = original;
        other.setColor(QPalette::Base, QColor(20, 20, 20));
        QApplication::setPalette(other);
        QCOMPARE(w->txtClientArea->palette().color(QPalette::Base), QColor(0, 255, 255));
        QApplication::setPalette(original);
    }

    void theTextAreaFillsTheClientAreaAtEverySize() {
        QVERIFY(ShowActive(w));
        for (const QSize size : {QSize(800, 600), QSize(300, 120), QSize(1400, 900)}) {
            w->resize(size);
            // A resize may be carried out later by the event loop, so the first comparison is
            // retried until the layout has settled. The ones after it can then be made at once,
            // and they allow no margin or border around the text.
            QTRY_COMPARE(w->txtClientArea->geometry(), w->centralWidget()->geometry());
            QCOMPARE(w->txtClientArea->width(), w->width());
            QCOMPARE(w->txtClientArea->y(), w->menuBar()->height());
            QCOMPARE(w->txtClientArea->height(), w->height() - w->menuBar()->height());
        }
    }

    void theTextKeepsLineBreaksAndOddCharacters() {
        // The no-break space and U+2028 must come back as they went in. The plain text of a
        // QTextDocument, for one, turns them into a space and a line break.
        const QString odd = QStringLiteral("a\u00A0b\nc\u2028d\te");
        w->txtClientArea->SetText(odd);
        QCOMPARE(w->txtClientArea->Text(), odd);
        w->txtClientArea->SetText(QString());
        QCOMPARE(w->txtClientArea->Text(), QString());
    }
};

// Supplies main with a QApplication. The class is declared in a source file, so moc's output for
// it has to be included below.
QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"

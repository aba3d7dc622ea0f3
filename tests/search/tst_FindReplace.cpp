/*
 * Drives the Find and Replace dialog through a main window built on a fake platform, and checks
 * the text, the message boxes and the search state left behind. A replacing test sets the text,
 * opens the dialog by its menu command, fills the boxes and clicks Replace All; the answer to a
 * message box has to be scripted before the click that shows it. Other tests cover the dialog's
 * layout, focus and enabled states. The harness and its window are made new for each test row, so
 * their state does not carry over.
 */
#include "DialogChecks.h"
#include "FailingSearch.h"
#include "MainWindowHarness.h"
#include "TextAreaHelpers.h"
#include "app/ClientTextArea.h"
#include "platform/Twips.h"
#include "search/SearchSession.h"
#include "search/SearchTextBox.h"
#include "search/frmFind.h"
#include "search/frmFindReplace.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

namespace {
// The tests compare these texts letter by letter, so a change of wording in the program has to be
// made here as well.
const QString ReplacedAll = QStringLiteral("Finished replacing all occurrences.");
const QString NoReplacement = QStringLiteral("No matching strings found. No text replaced.");
const QString ReplaceError =
    QStringLiteral("An error ocurred while searching. Inform the developer with details.");
constexpr int InformationOk = 64;
constexpr int ExclamationOk = 48;
} // namespace

class tst_FindReplace : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    // Points to the window the harness creates, so it may be used from init to cleanup only.
    frmMainForm* w = nullptr;

    FakePlatform& Platform() { return harness->Platform; }
    SearchSession& Session() { return w->searchSession(); }
    void SetText(const QString& text) { w->txtClientArea->SetText(text); }
    QString Text() const { return w->txtClientArea->Text(); }
    frmFindReplace* OpenReplace() {
        w->mnuFindReplace_Click();
        return w->findReplaceDialog;
    }
    // Fills the dialog and presses Replace All; the message box is answered by the script.
    void ReplaceAll(const QString& term, const QString& replacement, bool caseSensitive,
                    const QString& expectedTitle) {
        frmFindReplace* dialog = OpenReplace();
        // A failed QVERIFY or QCOMPARE in a helper leaves only the helper; the calling test goes
        // on.
        QVERIFY(dialog);
        dialog->txtSearchTerm->setText(term);
        dialog->txtReplaceWithString->setText(replacement);
        dialog->chkCaseSense->setChecked(caseSensitive);
        // Must come before the click: the message is shown, and its answer taken, while click
        // runs. The check in cleanup fails if the scripted answer stays unused.
        if (!expectedTitle.isEmpty())
            Platform().ExpectMessage(expectedTitle, 1);
        dialog->cmdReplace->click();
    }
    // The term the Find dialog offers with nothing selected: the last one searched for.
    QString OfferedTerm() {
        // A selection would be offered before the last term, so the caret is placed to clear it.
        PlaceCaret(w->txtClientArea, 0);
        w->mnuFind_Click();
        return w->findDialog->txtSearchTerm->text();
    }
    void CheckSelected(qsizetype start, qsizetype length) {
        QCOMPARE(w->txtClientArea->SelStart(), start);
        QCOMPARE(w->txtClientArea->SelLength(), length);
    }
    void CheckOnlyMessage(const QString& text, const QString& title, int style) {
        // The platform is new for each test row, so this counts the messages since init.
        QCOMPARE(Platform().Messages.size(), 1);
        const auto& message = Platform().Messages.first();
        QCOMPARE(message.Text, text);
        QCOMPARE(message.Title, title);
        QCOMPARE(message.Style, style);
    }

private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
    }
    void cleanup() {
        QVERIFY2(Platform().ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void replaceAllReplacesEveryOccurrence_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("expected");
        // The inserted aa is not searched again: only the three a's of the old text count,
        // otherwise the replacing would never end.
        QTest::newRow("replacement holds the term") << "banana"
                                                    << "a"
                                                    << "aa" << true << "baanaanaa";
        QTest::newRow("adjacent") << "ababab"
                                  << "ab"
                                  << "x" << true << "xxx";
        QTest::newRow("at the last character") << "bb"
                                               << "b"
                                               << "X" << true << "XX";
        QTest::newRow("no overlap") << "aaa"
                                    << "aa"
                                    << "X" << true << "Xa";
        QTest::newRow("inside words") << "cat catalog"
                                      << "cat"
                                      << "dog" << true << "dog dogalog";
        QTest::newRow("case ignored") << "cat Cat CAT"
                                      << "CAT"
                                      << "dog" << false << "dog dog dog";
        QTest::newRow("case counts") << "cat Cat CAT"
                                     << "Cat"
                                     << "dog" << true << "cat dog CAT";
        // The replacement brings its own line break in addition to the one already after the first
        // hit, hence the empty line before two.
        QTest::newRow("over line breaks") << "one\ntwo\none"
                                          << "one"
                                          << "1\n"
                                          << true << "1\n\ntwo\n1\n";
    }
    void replaceAllReplacesEveryOccurrence() {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(QString, replacement);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, expected);
        SetText(text);
        // Cleared here, so that the mark seen after Replace All comes from the replacement.
        w->document().SetModified(false);
        ReplaceAll(term, replacement, caseSensitive, "Replaced All");
        CheckOnlyMessage(ReplacedAll, "Replaced All", InformationOk);
        QCOMPARE(Text(), expected);
        QVERIFY(w->document().IsModified());
        QVERIFY(!w->findReplaceDialog->isVisible());
        // The dialog hides at once but is deleted later by the event loop, which QTRY_VERIFY keeps
        // running until the pointer is empty.
        QTRY_VERIFY(w->findReplaceDialog.isNull());
        QCOMPARE(OfferedTerm(), term);
    }

    void replaceAllLeavesTheSearchPositionModeAndFindNext() {
        SetText("One two ONE one");
        // Leaves the search position at two, found at offset 4, and the mode at ignoring case.
        Session().Find("two", CaseMode::IgnoreCase, 0);
        // The Search menu opened on an empty text disables Find Next; Replace All keeps it so.
        SetText(QString());
        w->mnuSearch_Click();
        SetText("One two ONE one");
        ReplaceAll("one", "1", true, "Replaced All");
        QCOMPARE(Text(), QStringLiteral("One two ONE 1"));
        QVERIFY(!w->mnuFindNext->isEnabled());
        // F3 goes on after "two" with the replaced term, ignoring case as the last Find did.
        w->mnuFindNext_Click();
        // The hit is ONE at offset 8. Starting over would select One at 0, and matching case would
        // find nothing, since the only small one is now 1.
        CheckSelected(8, 3);
    }

    void anUnchangedTextReportsNoReplacement_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("replacement");
        QTest::newRow("no occurrence") << "xyz"
                                       << "abc";
        QTest::newRow("replaced by itself") << "abc"
                                            << "abc";
    }
    // The second row has two hits and still reports no replacement: what counts is whether the
    // text came out different.
    void anUnchangedTextReportsNoReplacement() {
        QFETCH(QString, term);
        QFETCH(QString, replacement);
        SetText("abc abc");
        w->document().SetModified(false);
        ReplaceAll(term, replacement, true, "No Replacement");
        CheckOnlyMessage(NoReplacement, "No Replacement", InformationOk);
        QCOMPARE(Text(), QStringLiteral("abc abc"));
        // An unchanged text is no change of the document and leaves nothing to undo.
        QVERIFY(!w->document().IsModified());
        QVERIFY(!w->txtClientArea->CanUndo());
        QTRY_VERIFY(w->findReplaceDialog.isNull());
        QCOMPARE(OfferedTerm(), term);
    }

    void oneUndoBringsBackTheTextBeforeReplaceAll() {
        SetText("banana split");
        QVERIFY(ShowActive(w));
        QTest::keyClick(w->txtClientArea, Qt::Key_End);
        QTest::keyClicks(w->txtClientArea, "!");
        ReplaceAll("a", "aa", true, "Replaced All");
        QCOMPARE(Text(), QStringLiteral("baanaanaa split!"));
        // Closing the dialog gives the activation back a moment later, so wait for it before
        // sending keys.
        QTRY_COMPARE(QApplication::activeWindow(), w);
        w->txtClientArea->setFocus();
        QTest::keyClick(w->txtClientArea, Qt::Key_Z, Qt::ControlModifier);
        // One step restores the three replaced a's together and leaves the typed exclamation mark
        // in place.
        QCOMPARE(Text(), QStringLiteral("banana split!"));
        // The edit before Replace All is a step of its own.
        QTest::keyClick(w->txtClientArea, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Text(), QStringLiteral("banana split"));
    }

    void replaceAllWorksPastSixteenBits_data() {
        QTest::addColumn<int>("length");
        // The lengths lie around the limits of 16-bit counts: 32,767 is the largest signed value,
        // 32,768 the first beyond it, and 65,537 is past the unsigned 65,535.
        QTest::newRow("32,767") << 32767;
        QTest::newRow("32,768") << 32768;
        QTest::newRow("65,537") << 65537;
        QTest::newRow("100,000") << 100000;
    }
    void replaceAllWorksPastSixteenBits() {
        QFETCH(int, length);
        QString text;
        for (int i = 0; text.size() < length; ++i)
            text += i % 7 == 0 ? QStringLiteral("Cat ") : QStringLiteral("dog ");
        text.truncate(length);
        SetText(text);
        ReplaceAll("cat", "mouse", false, "Replaced All");
        // This replace matches case while the dialog ignores it; both agree because the term
        // occurs only as Cat.
        QCOMPARE(Text(), QString(text).replace("Cat", "mouse"));
        QVERIFY(Text().endsWith(text.right(3).replace("Cat", "mouse")));
        w->txtClientArea->Undo();
        QCOMPARE(Text(), text);
    }

    void anEmptyTextDoesNothingAndKeepsTheDialog() {
        frmFindReplace* dialog = OpenReplace();
        dialog->txtSearchTerm->setText("a");
        dialog->txtReplaceWithString->setText("b");
        dialog->cmdReplace->click();
        QVERIFY(Platform().Messages.isEmpty());
        QVERIFY(dialog->isVisible());
        QCOMPARE(w->findReplaceDialog.data(), dialog);
        // The term was not kept: F3 looks for the empty one, found at the start.
        SetText("xa");
        // If a had been kept as the term, offset 1 with length 1 would be selected.
        w->mnuFindNext_Click();
        CheckSelected(0, 0);
    }

    void aFailureShowsTheErrorKeepsTheTextAndTheDialog() {
        SetText("abc abc");
        // Moves the search position to the first abc, so that starting over at the end of the test
        // can be told from going on, which would select offset 4.
        Session().Find("abc", CaseMode::MatchCase, 0);
        MakeSearchesFail(Session(), std::bad_alloc());
        ReplaceAll("abc", "x", false, "Error Searching");
        CheckOnlyMessage(ReplaceError, "Error Searching", ExclamationOk);
        QCOMPARE(Text(), QStringLiteral("abc abc"));
        QVERIFY(w->findReplaceDialog);
        QVERIFY(w->findReplaceDialog->isVisible());
        QCOMPARE(w->findReplaceDialog->txtReplaceWithString->text(), QStringLiteral("x"));
        // Once searches work again, F3 starts over from the beginning.
        Session().SearchIn = SearchBuffer;
        w->mnuFindNext_Click();
        CheckSelected(0, 3);
    }

    void afterReplaceAllFindIsPrefilledAndF3UsesTheModeOfTheLastFind() {
        SetText("xx Ab ab");
        // The comma operator opens the dialog first and then reads the pointer to it.
        frmFind* find = (w->mnuFind_Click(), w->findDialog.data());
        find->txtSearchTerm->setText("xx");
        find->cmdFind->click(); // case box unchecked: mode 1
        // Replacing ab by ab changes nothing but still makes ab the term for F3, while the checked
        // case box must not alter the mode F3 uses.
        ReplaceAll("ab", "ab", true, "No Replacement");
        w->mnuFindNext_Click();
        // Ignoring case, the next hit after xx is Ab at 3; matching case would give ab at 6.
        QCOMPARE(w->txtClientArea->SelStart(), 3);
        QCOMPARE(w->txtClientArea->SelText(), QStringLiteral("Ab"));
        PlaceCaret(w->txtClientArea, 0);
        // The Find dialog closed a moment ago and is not deleted yet: a new one opens.
        w->mnuFind_Click();
        QVERIFY(w->findDialog != find);
        QCOMPARE(w->findDialog->txtSearchTerm->text(), QStringLiteral("ab"));
        // Deletes the old dialog now. Its end must not clear the pointer to the new one or close
        // it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w->findDialog);
        QVERIFY(w->findDialog->isVisible());
    }

    void theDialogIsAFixedToolWindowOfTheMainWindow() {
        SetText("text");
        frmFindReplace* dialog = OpenReplace();
        const double dpi = LogicalDpi(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Find and Replace"));
        QCOMPARE(dialog->parentWidget(), w);
        QCOMPARE(dialog->windowType(), Qt::Tool);
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->size(), dialog->minimumSize());
        // The place is given in twips from the top left of the main window's screen, not of the
        // window. At 96 dpi there are 15 twips to a pixel, which makes it 283 across and 152 down.
        QCOMPARE(dialog->pos(), w->screen()->geometry().topLeft() +
                                    QPoint(TwipsToPixels(4245, dpi), TwipsToPixels(2280, dpi)));
        QVERIFY(!dialog->isModal());
    }

    void theDialogsControls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("twips");
        // The names are the object names findChild looks for. At 96 dpi this first rectangle lies
        // at 16, 15 with a size of 73 by 17 pixels.
        QTest::newRow("Label1") << "Label1"
                                << "Find what:" << QRect(240, 225, 1095, 255);
        QTest::newRow("txtSearchTerm") << "txtSearchTerm"
                                       << "" << QRect(1560, 210, 2175, 285);
        QTest::newRow("chkCaseSense") << "chkCaseSense"
                                      << "Case sensitive" << QRect(1560, 600, 1455, 255);
        QTest::newRow("Label2") << "Label2"
                                << "Replace with:" << QRect(240, 1000, 1215, 255);
        QTest::newRow("txtReplaceWithString") << "txtReplaceWithString"
                                              << "" << QRect(1560, 960, 2175, 285);
        QTest::newRow("cmdReplace") << "cmdReplace"
                                    << "&Replace All" << QRect(1560, 1390, 1335, 355);
    }
    void theDialogsControls() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, twips);
        // Set before the dialog opens and held to the end of the test. The font is small so that
        // the controls keep their designed sizes; a large one makes the layout grow.
        const ApplicationFontSize small(4);
        frmFindReplace* dialog = OpenReplace();
        QCOMPARE(dialog->size(), DesignedPixels(dialog, QRectF(0, 0, 3945, 1935)).size());
        QWidget* control = dialog->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), DesignedPixels(dialog, twips));
        // Label, check box, line edit and button each have a property named text, so one check
        // serves them.
        QCOMPARE(control->property("text").toString(), text);
    }

    void theDialogOpensOnTheTermWithReplaceAllDisabledAndDefault() {
        SetText("text");
        QVERIFY(ShowActive(w));
        frmFindReplace* dialog = OpenReplace();
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        QCOMPARE(QApplication::focusWidget(), dialog->txtSearchTerm);
        QVERIFY(!dialog->cmdReplace->isEnabled());
        QVERIFY(dialog->cmdReplace->isDefault());
        QVERIFY(!dialog->chkCaseSense->isChecked());
        // The order follows the places on the dialog from top to bottom: the case box comes before
        // the replacement.
        QCOMPARE(
            TabOrder(dialog->txtSearchTerm),
            QStringList({"txtSearchTerm", "chkCaseSense", "txtReplaceWithString", "cmdReplace"}));
    }

    void replaceAllIsEnabledExactlyWhenBothBoxesHoldText_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both") << "a"
                              << "b" << true;
        QTest::newRow("no replacement") << "a"
                                        << "" << false;
        QTest::newRow("no term") << ""
                                 << "b" << false;
        QTest::newRow("neither") << ""
                                 << "" << false;
    }
    void replaceAllIsEnabledExactlyWhenBothBoxesHoldText() {
        QFETCH(QString, term);
        QFETCH(QString, replacement);
        QFETCH(bool, enabled);
        frmFindReplace* dialog = OpenReplace();
        // Both boxes are filled first, so the button starts enabled and emptying a box has to
        // disable it again.
        dialog->txtSearchTerm->setText("x");
        dialog->txtReplaceWithString->setText("y");
        dialog->txtSearchTerm->setText(term);
        dialog->txtReplaceWithString->setText(replacement);
        QCOMPARE(dialog->cmdReplace->isEnabled(), enabled);
    }

    void theTermIsPrefilledButNeverTheReplacement_data() {
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QString>("lastTerm");
        QTest::addColumn<QString>("expected");
        // The text is alpha beta, so four characters from offset 6 are beta, which goes before the
        // last term.
        QTest::newRow("selection first") << 4 << "alpha"
                                         << "beta";
        QTest::newRow("last term") << 0 << "alpha"
                                   << "alpha";
        QTest::newRow("empty") << 0 << ""
                               << "";
    }
    void theTermIsPrefilledButNeverTheReplacement() {
        QFETCH(int, selectionLength);
        QFETCH(QString, lastTerm);
        QFETCH(QString, expected);
        SetText("alpha beta");
        // Searching through the session sets the last term without opening the Find dialog; the
        // row with no last term makes no search.
        if (!lastTerm.isEmpty())
            Session().Find(lastTerm, CaseMode::MatchCase, 0);
        // Also replaces any selection the search made; a length of 0 leaves just the caret.
        Select(w->txtClientArea, 6, selectionLength);
        frmFindReplace* dialog = OpenReplace();
        QCOMPARE(dialog->txtSearchTerm->text(), expected);
        QCOMPARE(dialog->txtReplaceWithString->text(), QString());
        QVERIFY(!dialog->cmdReplace->isEnabled());
    }

    void eachBoxSelectsItsWholeTextWhenItGetsTheFocus() {
        SetText("alpha beta");
        QVERIFY(ShowActive(w));
        Select(w->txtClientArea, 0, 5);
        frmFindReplace* dialog = OpenReplace();
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        QCOMPARE(dialog->txtSearchTerm->selectedText(), QStringLiteral("alpha"));
        QTest::keyClick(dialog->txtSearchTerm, Qt::Key_Tab);
        QTest::keyClick(dialog->chkCaseSense, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog->txtReplaceWithString);
        QTest::keyClicks(dialog->txtReplaceWithString, "omega");
        // The replacement box loses the focus and its selection, so omega can be selected only by
        // the focus coming back. A plain QLineEdit selects its text on Tab but not for a mouse
        // reason, so here the selection has to come from the dialog's own handling.
        dialog->txtSearchTerm->setFocus(Qt::MouseFocusReason);
        dialog->txtReplaceWithString->deselect();
        dialog->txtReplaceWithString->setFocus(Qt::MouseFocusReason);
        QCOMPARE(dialog->txtReplaceWithString->selectedText(), QStringLiteral("omega"));
    }

    void enterPressesReplaceAll() {
        SetText("one two");
        QVERIFY(ShowActive(w));
        frmFindReplace* dialog = OpenReplace();
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        QTest::keyClicks(dialog->txtSearchTerm, "two");
        dialog->txtReplaceWithString->setFocus();
        QTest::keyClicks(dialog->txtReplaceWithString, "2");
        // The answer is scripted before the key, because Return triggers the default button and
        // with it the message at once.
        Platform().ExpectMessage("Replaced All", 1);
        QTest::keyClick(dialog->txtReplaceWithString, Qt::Key_Return);
        QCOMPARE(Text(), QStringLiteral("one 2"));
    }

    void theCommandOpensOneDialogAndBringsItForward() {
        SetText("text");
        frmFindReplace* first = OpenReplace();
        first->txtReplaceWithString->setText("typed");
        // A second command must return the same dialog with what was typed in it, not a fresh one.
        QCOMPARE(OpenReplace(), first);
        QCOMPARE(first->txtReplaceWithString->text(), QStringLiteral("typed"));
    }

    void aLargeFontGrowsTheLayoutEvenly_data() { theDialogsControls_data(); }
    void aLargeFontGrowsTheLayoutEvenly() {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        const ApplicationFontSize large(20);
        frmFindReplace* dialog = OpenReplace();
        QVERIFY(dialog->width() > DesignedPixels(dialog, QRectF(0, 0, 3945, 1935)).width());
        QVERIFY(KeepsItsProportion(dialog, 3945, dialog->findChild<QWidget*>(name), twips));
    }

    void noTextIsCutOffAtAnyFontSize_data() {
        QTest::addColumn<int>("points");
        QTest::newRow("desktop font") << 0;
        QTest::newRow("large font") << 20;
    }
    void noTextIsCutOffAtAnyFontSize() {
        QFETCH(int, points);
        const ApplicationFontSize font(points);
        SetText("text");
        auto* dialog = OpenReplace();
        // The helper returns an empty string when the controls fit; otherwise its text becomes the
        // failure message.
        const QString cut = ControlNotFitting(dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }
};

// The tests show widgets, which need the QApplication that this macro creates.
QTEST_MAIN(tst_FindReplace)
#include "tst_FindReplace.moc"

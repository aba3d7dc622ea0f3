/*
 * Drives searching through the main window as a user would: the Find dialog, the menu handlers and
 * F3. Each test sets the text, scripts the answers to the message boxes it expects, runs searches,
 * and then reads the outcome from the selection and from the messages the fake platform recorded.
 * Answers must be scripted before the search, because the search runs inside the click and asks at
 * once. Later tests cover the dialog itself: its layout, prefilled term, focus and closing. The
 * search position is one-based while selections are zero-based, so a match at position 5 shows as
 * start 4.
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

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {
// The message texts are compared whole, so a change of wording in the program has to be made here
// too.
const QString SearchFailed = QStringLiteral("Finished searching till end. No matches found.");
const QString RestartQuestion =
    QStringLiteral("Finished searching till end. No more matchings. Would you like to re-start "
                   "the search from begining of the document?");
const QString SearchError =
    QStringLiteral("An error ocurred while searching. Inform the developer with details.\r\n"
                   "Go to Help > About... to get the mail id.");
constexpr int ExclamationOk = 48;
// The sum of 32 for the question icon and 4 for the Yes and No buttons.
constexpr int QuestionYesNo = 36;

// Compares start and length together, so one QCOMPARE checks both. Start is zero-based, and a
// length of 0 is a bare caret.
struct Selection {
    qsizetype Start = 0;
    qsizetype Length = 0;
    bool operator==(const Selection&) const = default;
};
// QCOMPARE finds this overload through the argument's namespace and prints both values on a
// failure. The returned array is allocated by QTest::toString and freed by the test framework.
char* toString(const Selection& s) {
    return QTest::toString(QStringLiteral("start %1 length %2").arg(s.Start).arg(s.Length));
}
} // namespace

class tst_Search : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    // Points to the window made by the harness, so it is valid only from init until cleanup resets
    // the harness.
    frmMainForm* w = nullptr;

    FakePlatform& Platform() { return harness->Platform; }
    SearchSession& Session() { return w->searchSession(); }
    void SetText(const QString& text) { w->txtClientArea->SetText(text); }
    Selection Selected() const {
        return {w->txtClientArea->SelStart(), w->txtClientArea->SelLength()};
    }
    // The returned pointer is good only while the dialog is open. After a find or Escape the
    // dialog goes away and findDialog turns null, so call this again instead of keeping the
    // pointer.
    frmFind* OpenFind() {
        w->mnuFind_Click();
        return w->findDialog;
    }
    // Find from the dialog, as the user does it.
    void Find(const QString& term, bool caseSensitive = false) {
        frmFind* dialog = OpenFind();
        // A failed check in a helper returns from the helper only; the test that called it goes
        // on.
        QVERIFY(dialog);
        // The term has to come before the click: the Find button is disabled while the box is
        // empty, and clicking a disabled button does nothing. For the same reason this helper
        // can't search for an empty term.
        dialog->txtSearchTerm->setText(term);
        dialog->chkCaseSense->setChecked(caseSensitive);
        dialog->cmdFind->click();
    }
    void FindNext() { w->mnuFindNext_Click(); }
    // A tool window counts as active while its owner is, so wait for its own activation.
    static void WaitUntilActive(QWidget* window) {
        QTRY_COMPARE(QApplication::activeWindow(), window);
    }
    void CheckMessage(int index, const QString& text, const QString& title, int style) {
        // Keeps at() within the list when a message that was expected never came.
        QVERIFY(index < Platform().Messages.size());
        const auto& message = Platform().Messages.at(index);
        QCOMPARE(message.Text, text);
        QCOMPARE(message.Title, title);
        QCOMPARE(message.Style, style);
    }

    // Find on an empty text: no search, but the next one begins at the start, with the new
    // mode, the old term and nothing found yet.
    void FindOnAnEmptyText() {
        SetText("abc abc");
        // Leaves a term, a mode and a position after the first match behind, so the callers can
        // tell which of them the find on the empty text changes.
        Find("abc");
        SetText(QString());
        // Opening the menu on an empty text disables Find Next, so the check below shows that the
        // find itself enables it again.
        w->mnuSearch_Click();
        Find("term", true);
        QVERIFY(w->mnuFindNext->isEnabled());
        QVERIFY(Platform().Messages.isEmpty());
        // The dialog closes even though nothing was searched. It does so with a delay, hence the
        // waiting check.
        QTRY_VERIFY(w->findDialog.isNull());
    }

private Q_SLOTS:
    void init() {
        // A new window for each test, so no term, mode, search position or open dialog is carried
        // over.
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
    }
    void cleanup() {
        // Catches a message box that was expected but never shown, which a test that looks only at
        // the selection would miss.
        QVERIFY2(Platform().ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void findNextIsDisabledUntilAFind() {
        SetText("text");
        // The handler for opening the Search menu refreshes Find Next, so it runs before the state
        // is read.
        w->mnuSearch_Click();
        QVERIFY(!w->mnuFindNext->isEnabled());
        Find("t");
        QVERIFY(w->mnuFindNext->isEnabled());
    }

    void findSelectsTheFirstOccurrenceAndFindNextTheNext() {
        SetText("one two one two");
        Find("two");
        // "two" is at position 5, so the selection starts at 4. The search then stands at 8, just
        // after the match, and finds the next one at 13.
        QCOMPARE(Selected(), Selection({4, 3}));
        QVERIFY(w->mnuFindNext->isEnabled());
        FindNext();
        QCOMPARE(Selected(), Selection({12, 3}));
        QVERIFY(Platform().Messages.isEmpty());
    }

    void aMissFromTheStartReportsNoMatchesThenF3AsksToRestart() {
        SetText("nothing here");
        // The second argument is the answer the fake box gives back: 1 for OK here, and 6 for Yes
        // or 7 for No where the restart question is asked.
        Platform().ExpectMessage("Search Failed", 1);
        Find("absent");
        CheckMessage(0, SearchFailed, "Search Failed", ExclamationOk);
        // The next search no longer begins at 1: Yes searches again and asks again.
        Platform().ExpectMessage("Restart Search", 6);
        // Yes restarts at 1 and misses again, but within the same command this leads to the
        // question once more, not to the no-matches message. Only No ends the round, so the script
        // needs both answers.
        Platform().ExpectMessage("Restart Search", 7);
        FindNext();
        QCOMPARE(Platform().Messages.size(), 3);
        CheckMessage(1, RestartQuestion, "Restart Search", QuestionYesNo);
        CheckMessage(2, RestartQuestion, "Restart Search", QuestionYesNo);
    }

    void findAfterTheLastOccurrenceAsksAtOnceAndYesSelectsTheFirst() {
        SetText("one two one three");
        // The text has 17 characters, so the search starts at the last one and misses at once. As
        // it did not start at 1, the question comes instead of the no-matches message.
        PlaceCaret(w->txtClientArea, 17);
        Platform().ExpectMessage("Restart Search", 6);
        Find("one");
        QCOMPARE(Platform().Messages.size(), 1);
        QCOMPARE(Selected(), Selection({0, 3}));
        // The restart found position 1 and left the search at 4, so the second "one" at position 9
        // is next.
        FindNext();
        QCOMPARE(Selected(), Selection({8, 3}));
    }

    void noAnswerLeavesTheSearchAtTheEnd() {
        SetText("one two");
        PlaceCaret(w->txtClientArea, 7);
        Platform().ExpectMessage("Restart Search", 7);
        Find("one");
        QCOMPARE(Selected(), Selection({7, 0}));
        // F3 goes on from the end, not from the start: it asks again.
        Platform().ExpectMessage("Restart Search", 7);
        FindNext();
        QCOMPARE(Platform().Messages.size(), 2);
        QCOMPARE(Selected(), Selection({7, 0}));
    }

    // The first match at 1 leaves the search at 3, where a single "a" is left. Going on from 2
    // instead would find the overlapping pair.
    void successiveMatchesDoNotOverlap() {
        SetText("aaa");
        Find("aa");
        QCOMPARE(Selected(), Selection({0, 2}));
        // Answering No leaves the last match selected.
        Platform().ExpectMessage("Restart Search", 7);
        FindNext();
        QCOMPARE(Selected(), Selection({0, 2}));
    }

    void aMatchAtTheEndLeavesTheSearchPastTheTextAndF3AsksToRestart() {
        SetText("xx ab");
        Find("ab");
        // The match covers positions 4 and 5 of a five-character text, so the next search starts
        // at 6, past the end. That is an ordinary miss and must lead to the question.
        Platform().ExpectMessage("Restart Search", 7);
        FindNext();
        CheckMessage(0, RestartQuestion, "Restart Search", QuestionYesNo);
    }

    void aSelectedWordIsPrefilledAndFoundAgain() {
        SetText("alpha beta gamma");
        Select(w->txtClientArea, 6, 4);
        frmFind* dialog = OpenFind();
        QCOMPARE(dialog->txtSearchTerm->text(), QStringLiteral("beta"));
        QVERIFY(dialog->cmdFind->isEnabled());
        // The word is at position 7, so the search must begin no later than that to find the
        // selected word again instead of asking for a restart.
        dialog->cmdFind->click();
        QCOMPARE(Selected(), Selection({6, 4}));
    }

    void theSearchBeginsAtTheCharacterBeforeTheCaret() {
        SetText("0123456789X123456789X");
        // A caret at 10 stands between the 9 and the X. Taken as a one-based position, 10 is the 9
        // itself, so the X at position 11 is still ahead and gets selected at 10.
        PlaceCaret(w->txtClientArea, 10);
        Find("X");
        QCOMPARE(Selected(), Selection({10, 1}));
        // From the caret at 11 the search begins at the found X itself, position 11.
        Find("X");
        QCOMPARE(Selected(), Selection({10, 1}));
    }

    void theCaseBoxSetsTheModeAndFindNextKeepsIt_data() {
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("next");
        QTest::newRow("unchecked ignores case") << false << 3 << 7;
        QTest::newRow("checked compares exactly") << true << 11 << 19;
    }
    void theCaseBoxSetsTheModeAndFindNextKeepsIt() {
        QFETCH(bool, caseSensitive);
        QFETCH(int, start);
        QFETCH(int, next);
        // The words start at 3, 7, 11, 15 and 19. An exact search takes 11 and then has to pass
        // over "ABC" at 15, so reaching 19 shows that Find Next kept the mode.
        SetText("xx ABC Abc abc ABC abc");
        Find("abc", caseSensitive);
        QCOMPARE(Selected(), Selection({start, 3}));
        FindNext();
        QCOMPARE(Selected(), Selection({next, 3}));
    }

    void f3BeforeAnyFindFindsTheEmptyTermAtTheStart() {
        SetText("some text");
        QVERIFY(ShowActive(w));
        // A selection away from the start makes the jump visible: F3 goes by the search position,
        // which is still 1, and not by the selection.
        Select(w->txtClientArea, 5, 2);
        QTest::keyClick(w->txtClientArea, Qt::Key_F3);
        QCOMPARE(Selected(), Selection({0, 0}));
        QCOMPARE(QApplication::focusWidget(), w->txtClientArea);
        // The empty term stays at the start: F3 finds it there again.
        Select(w->txtClientArea, 5, 2);
        QTest::keyClick(w->txtClientArea, Qt::Key_F3);
        QCOMPARE(Selected(), Selection({0, 0}));
        QVERIFY(Platform().Messages.isEmpty());
    }

    void aOneCharacterTextWithoutTheTermReportsNoMatchesEachTime() {
        SetText("a");
        Platform().ExpectMessage("Search Failed", 1);
        Find("b");
        QCOMPARE(Platform().Messages.size(), 1);
        // The miss ends where it began, at 1, so F3 reports no matches rather than offer a restart.
        Platform().ExpectMessage("Search Failed", 1);
        FindNext();
        CheckMessage(1, SearchFailed, "Search Failed", ExclamationOk);
    }

    void aTextShortenedBelowCntAsksToRestart() {
        SetText("xxxxxxab");
        Find("ab");
        // The match at 7 left the search at 9, far past the new length of 2. This must count as a
        // miss with the question, and Yes then finds the term from 1.
        SetText("ab");
        Platform().ExpectMessage("Restart Search", 6);
        FindNext();
        QCOMPARE(Selected(), Selection({0, 2}));
    }

    void f3OnAnEmptyTextChangesNothing() {
        SetText("abcdx");
        Find("x");
        SetText(QString());
        PlaceCaret(w->txtClientArea, 0);
        // With no text there is neither a message nor a change of position: the search stays at 6,
        // after the match at 5.
        FindNext();
        QVERIFY(Platform().Messages.isEmpty());
        // The search goes on with its term after the match it found.
        SetText("abcdxx");
        FindNext();
        // Had the position gone back to 1, the first x at 4 would be selected instead.
        QCOMPARE(Selected(), Selection({5, 1}));
    }

    void findOnAnEmptyTextKeepsTheTermAndTakesTheMode() {
        FindOnAnEmptyText();
        SetText("abc Abc");
        // Finds "abc", the term of the first find; the word typed into the dialog while the text
        // was empty was not taken over.
        FindNext();
        QCOMPARE(Selected(), Selection({0, 3}));
        // Ignoring case it would select "Abc" now; compared exactly there is no more.
        Platform().ExpectMessage("Restart Search", 7);
        FindNext();
        QCOMPARE(Platform().Messages.size(), 1);
        QCOMPARE(Selected(), Selection({0, 3}));
    }
    void findOnAnEmptyTextStartsTheNextSearchAfresh() {
        FindOnAnEmptyText();
        SetText("xyz");
        // The no-matches message appears only for a search that starts at 1. The first find had
        // left the position at 4, so this message shows that it was set back.
        Platform().ExpectMessage("Search Failed", 1);
        FindNext();
        CheckMessage(0, SearchFailed, "Search Failed", ExclamationOk);
    }

    void aLineBreakInTheTermMatchesALineBreakInTheText() {
        SetText("ab\ncd\nab\ncd");
        Select(w->txtClientArea, 1, 3); // "b", the line break, "c"
        frmFind* dialog = OpenFind();
        // The break stays in the one-line box as a single character, so the term has length 3, the
        // same as the selection.
        QCOMPARE(dialog->txtSearchTerm->text(), QStringLiteral("b\nc"));
        dialog->cmdFind->click();
        QCOMPARE(Selected(), Selection({1, 3}));
        FindNext();
        QCOMPARE(Selected(), Selection({7, 3}));
    }

    void searchReachesPastSixteenBits() {
        QString text(70000, QLatin1Char('.'));
        text.replace(40000, 6, "needle");
        text.replace(66000, 6, "NEEDLE");
        SetText(text);
        // Both words differ from the term in case, and the box is unchecked, so both count as
        // matches.
        Find("Needle");
        QCOMPARE(Selected(), Selection({40000, 6}));
        FindNext();
        QCOMPARE(Selected(), Selection({66000, 6}));
        // The second match leaves the search at 66007, and the rest holds no more. Yes goes back
        // to 1 and reaches the first word again.
        Platform().ExpectMessage("Restart Search", 6);
        FindNext();
        QCOMPARE(Selected(), Selection({40000, 6}));
        // A caret past 32,767 is a start like any other.
        PlaceCaret(w->txtClientArea, 50000);
        Find("needle");
        QCOMPARE(Selected(), Selection({66000, 6}));
    }

    void aMissOnALongTextEndsAtItsLength() {
        SetText(QString(100000, QLatin1Char('a')));
        Platform().ExpectMessage("Search Failed", 1);
        Find("b");
        // The miss left the search at the end: F3 offers a restart.
        Platform().ExpectMessage("Restart Search", 7);
        FindNext();
        CheckMessage(1, RestartQuestion, "Restart Search", QuestionYesNo);
    }

    void aFailureShowsTheErrorAndRestartsAtOne() {
        SetText("abc abc");
        Find("abc");
        // Puts a throwing function in the session's SearchIn, the hook that is set back to
        // SearchBuffer below. The exception must end in the message box and not leave the menu
        // handler.
        MakeSearchesFail(Session(), std::bad_alloc());
        Platform().ExpectMessage("Error Searching", 1);
        FindNext();
        CheckMessage(0, SearchError, "Error Searching", ExclamationOk);
        // Once searches work again, F3 starts over from the beginning with the same term.
        Session().SearchIn = SearchBuffer;
        // The first find left the position at 4, so without a reset this would select the second
        // "abc" at 4.
        FindNext();
        QCOMPARE(Selected(), Selection({0, 3}));
        FindNext();
        QCOMPARE(Selected(), Selection({4, 3}));
    }

    void searchFollowsEditsBetweenSearches() {
        SetText("one two three");
        Find("three");
        PlaceCaret(w->txtClientArea, 0);
        // Six typed characters move the old match from 8 to 14. The search has to read the text as
        // it is now, since positions or a copy kept from the first find would be wrong.
        QTest::keyClicks(w->txtClientArea, "three ");
        PlaceCaret(w->txtClientArea, 0);
        Find("three");
        QCOMPARE(Selected(), Selection({0, 5}));
        // Goes on from 6, just after the new first word.
        FindNext();
        QCOMPARE(Selected(), Selection({14, 5}));
    }

    // F3: the window's shortcut while Find Next is enabled, the text area's own key otherwise.
    void oneF3PressRunsOneSearchThroughTheShortcut() {
        SetText("ab ab ab ab");
        QVERIFY(ShowActive(w));
        Find("ab");
        QCOMPARE(Selected(), Selection({0, 2}));
        QVERIFY(w->mnuFindNext->isEnabled());
        // The find went through the dialog, and a window shortcut works only while its window is
        // active, so the test waits for the main window before pressing the key.
        QTRY_COMPARE(QApplication::activeWindow(), w);
        // Both spies start after the find, so they count only the key press.
        QSignalSpy shortcut(w->mnuFindNext, &QAction::triggered);
        QSignalSpy keyDown(w->txtClientArea, &ClientTextArea::KeyDown);
        QTest::keyClick(w->txtClientArea, Qt::Key_F3);
        QCOMPARE(shortcut.count(), 1);
        // The shortcut uses up the key. If the text area also handled it, two searches would run
        // and the selection would end at 6 instead of 3.
        QCOMPARE(keyDown.count(), 0);
        QCOMPARE(Selected(), Selection({3, 2}));
    }

    void oneF3PressRunsOneSearchThroughTheTextArea() {
        SetText("ab ab ab ab");
        Find("ab");
        // Opening the Search menu on an empty text disables Find Next; the term stays.
        SetText(QString());
        w->mnuSearch_Click();
        SetText("ab ab ab ab");
        QVERIFY(ShowActive(w));
        QVERIFY(!w->mnuFindNext->isEnabled());
        QSignalSpy shortcut(w->mnuFindNext, &QAction::triggered);
        QSignalSpy keyDown(w->txtClientArea, &ClientTextArea::KeyDown);
        // The shortcut of a disabled action does not fire, so the key reaches the text area, which
        // runs the search itself. The position is still 3 from the find, although the text was
        // replaced twice in between.
        QTest::keyClick(w->txtClientArea, Qt::Key_F3);
        QCOMPARE(shortcut.count(), 0);
        QCOMPARE(keyDown.count(), 1);
        QCOMPARE(Selected(), Selection({3, 2}));
        QTest::keyClick(w->txtClientArea, Qt::Key_F3);
        QCOMPARE(Selected(), Selection({6, 2}));
        // The key must search only and leave no trace in the text.
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("ab ab ab ab"));
    }

    void shiftF3RepeatsTheSearchToo() {
        SetText("ab ab ab");
        QVERIFY(ShowActive(w));
        Find("ab");
        QTRY_COMPARE(QApplication::activeWindow(), w);
        QTest::keyClick(w->txtClientArea, Qt::Key_F3, Qt::ShiftModifier);
        // Shift does not turn the direction round: the search goes forward from the first match to
        // the second.
        QCOMPARE(Selected(), Selection({3, 2}));
    }

    void theFindDialogIsAFixedToolWindowOfTheMainWindow() {
        SetText("text");
        frmFind* dialog = OpenFind();
        const double dpi = LogicalDpi(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Find"));
        QCOMPARE(dialog->parentWidget(), w);
        QCOMPARE(dialog->windowType(), Qt::Tool);
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->size(), dialog->minimumSize());
        // The dialog is placed relative to the screen that shows the main window, not to the
        // window itself. At 96 dpi a pixel is 15 twips, so the offset is 283 by 152 pixels.
        const QPoint origin = w->screen()->geometry().topLeft();
        QCOMPARE(dialog->pos(),
                 origin + QPoint(TwipsToPixels(4245, dpi), TwipsToPixels(2280, dpi)));
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
    }

    // Each rectangle is x, y, width and height in twips within the dialog. The names must equal
    // the controls' object names, as findChild looks them up.
    void theFindDialogsControls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("twips");
        QTest::newRow("Label1") << "Label1"
                                << "Find what:" << QRect(240, 225, 855, 255);
        QTest::newRow("txtSearchTerm") << "txtSearchTerm"
                                       << "" << QRect(1200, 210, 2175, 285);
        QTest::newRow("chkCaseSense") << "chkCaseSense"
                                      << "Case sensitive" << QRect(240, 640, 1455, 255);
        QTest::newRow("cmdFind") << "cmdFind"
                                 << "&Find" << QRect(2400, 600, 975, 355);
    }
    void theFindDialogsControls() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, twips);
        // The layout grows with the font, so a very small one keeps it at its designed size. It
        // has to be set before the dialog is opened.
        const ApplicationFontSize small(4);
        frmFind* dialog = OpenFind();
        // 3660 by 1095 twips are 244 by 73 pixels at 96 dpi.
        QCOMPARE(dialog->size(), DesignedPixels(dialog, QRectF(0, 0, 3660, 1095)).size());
        QWidget* control = dialog->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), DesignedPixels(dialog, twips));
        // Label, line edit, check box and button all have a "text" property, so one check serves
        // them without casts. The button's text includes the & that marks its access key.
        const QVariant shown = control->property("text");
        QCOMPARE(shown.toString(), text);
    }

    void theFindDialogStartsWithTheTermBoxFocusedAndFindDisabledAndDefault() {
        SetText("text");
        QVERIFY(ShowActive(w));
        frmFind* dialog = OpenFind();
        // focusWidget reports the focus of the active window, so reading it earlier could give a
        // widget of the main window.
        WaitUntilActive(dialog);
        QCOMPARE(QApplication::focusWidget(), dialog->txtSearchTerm);
        QVERIFY(!dialog->cmdFind->isEnabled());
        QVERIFY(dialog->cmdFind->isDefault());
        QVERIFY(!dialog->chkCaseSense->isChecked());
        QCOMPARE(TabOrder(dialog->txtSearchTerm),
                 QStringList({"txtSearchTerm", "chkCaseSense", "cmdFind"}));
    }

    void theFindButtonIsEnabledExactlyWhenThereIsATerm() {
        frmFind* dialog = OpenFind();
        dialog->txtSearchTerm->setText("a");
        QVERIFY(dialog->cmdFind->isEnabled());
        // Emptying the box has to disable the button again, which is what keeps an empty term from
        // being searched through the dialog.
        dialog->txtSearchTerm->clear();
        QVERIFY(!dialog->cmdFind->isEnabled());
    }

    void theDialogIsPrefilledFromTheSelectionThenTheLastTerm_data() {
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QString>("lastTerm");
        QTest::addColumn<QString>("expected");
        // A term was searched before and a word is selected, so this row decides which of the two
        // wins.
        QTest::newRow("selection first") << 4 << "alpha"
                                         << "beta";
        QTest::newRow("last term") << 0 << "alpha"
                                   << "alpha";
        QTest::newRow("empty") << 0 << ""
                               << "";
    }
    void theDialogIsPrefilledFromTheSelectionThenTheLastTerm() {
        QFETCH(int, selectionLength);
        QFETCH(QString, lastTerm);
        QFETCH(QString, expected);
        SetText("alpha beta");
        if (!lastTerm.isEmpty())
            Find(lastTerm, true);
        // The find left its match selected. With length 0 this clears that selection, so the
        // prefilled text can come only from the remembered term.
        Select(w->txtClientArea, 6, selectionLength);
        frmFind* dialog = OpenFind();
        QCOMPARE(dialog->txtSearchTerm->text(), expected);
        QCOMPARE(dialog->cmdFind->isEnabled(), !expected.isEmpty());
        // The earlier find ran with the box checked, so the dialog does not take over the last
        // mode.
        QVERIFY(!dialog->chkCaseSense->isChecked());
    }

    void theTermIsSelectedWholeWhenItsBoxGetsTheFocus() {
        SetText("alpha beta");
        QVERIFY(ShowActive(w));
        Select(w->txtClientArea, 0, 5);
        frmFind* dialog = OpenFind();
        WaitUntilActive(dialog);
        QCOMPARE(dialog->txtSearchTerm->selectedText(), QStringLiteral("alpha"));
        dialog->chkCaseSense->setFocus();
        dialog->txtSearchTerm->deselect();
        // A plain QLineEdit selects its text when Tab brings the focus but not when the mouse
        // does. Using the mouse reason shows that the box selects the term itself.
        dialog->txtSearchTerm->setFocus(Qt::MouseFocusReason);
        QCOMPARE(dialog->txtSearchTerm->selectedText(), QStringLiteral("alpha"));
    }

    void enterPressesFind() {
        SetText("one two");
        QVERIFY(ShowActive(w));
        frmFind* dialog = OpenFind();
        WaitUntilActive(dialog);
        QTest::keyClicks(dialog->txtSearchTerm, "two");
        // Return reaches the Find button because it is the default button, and the typed term has
        // enabled it.
        QTest::keyClick(dialog->txtSearchTerm, Qt::Key_Return);
        QCOMPARE(Selected(), Selection({4, 3}));
        QTRY_VERIFY(w->findDialog.isNull());
    }

    void findOpensOneDialogAndBringsItForward() {
        SetText("text");
        frmFind* first = OpenFind();
        first->txtSearchTerm->setText("typed");
        QCOMPARE(OpenFind(), first);
        // A second Find must not fill the box again, or it would wipe out what the user has typed.
        QCOMPARE(first->txtSearchTerm->text(), QStringLiteral("typed"));
    }

    void theDialogUnloadsAfterAFindAndLoadsAfreshNextTime() {
        SetText("one two");
        Find("two", true);
        QTRY_VERIFY(w->findDialog.isNull());
        // Drops the selected match, so that "two" below comes from the remembered term and not
        // from the selection.
        PlaceCaret(w->txtClientArea, 0);
        frmFind* again = OpenFind();
        QCOMPARE(again->txtSearchTerm->text(), QStringLiteral("two"));
        // The term outlives the dialog, but the check box starts unchecked each time.
        QVERIFY(!again->chkCaseSense->isChecked());
    }

    void escapeClosesTheDialog() {
        SetText("text");
        QVERIFY(ShowActive(w));
        frmFind* dialog = OpenFind();
        WaitUntilActive(dialog);
        QTest::keyClick(dialog->txtSearchTerm, Qt::Key_Escape);
        // A null pointer means the dialog is gone and not just hidden, so the next Find loads a
        // new one.
        QTRY_VERIFY(w->findDialog.isNull());
    }

    void theSearchMenuKeepsFindNextEnabledAfterAFind() {
        SetText("text");
        Find("t");
        // Opening the menu works out the state of Find Next anew, so the check covers that path
        // and not only the enabling done by the find.
        w->mnuSearch_Click();
        QVERIFY(w->mnuFindNext->isEnabled());
    }

    // Runs over the same controls and rectangles as the layout test, so a changed rectangle needs
    // editing in one place only.
    void aLargeFontGrowsTheLayoutEvenly_data() { theFindDialogsControls_data(); }
    void aLargeFontGrowsTheLayoutEvenly() {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        const ApplicationFontSize large(20);
        frmFind* dialog = OpenFind();
        QVERIFY(dialog->width() > DesignedPixels(dialog, QRectF(0, 0, 3660, 1095)).width());
        // Exact pixels depend on the font here, so each control is compared in proportion to the
        // dialog, with 3660 twips as the designed width.
        QVERIFY(KeepsItsProportion(dialog, 3660, dialog->findChild<QWidget*>(name), twips));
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
        auto* dialog = OpenFind();
        // An empty result means that every control fits; otherwise the text becomes the failure
        // message.
        const QString cut = ControlNotFitting(dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }
};

// Unlike the tests of the find rule, these create widgets, so they need the QApplication that this
// macro sets up.
QTEST_MAIN(tst_Search)
#include "tst_Search.moc"

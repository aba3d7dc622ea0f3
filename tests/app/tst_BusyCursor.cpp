/*
 * Reads the application's override cursor at each change of text or window title while the main
 * window loads, saves or replaces. The data tables carry pointers to member functions, each
 * preparing and running one piece of work on a window made afresh by init. Work that succeeds must
 * have been busy at every recorded change, and work that fails must end with the wait cursor gone
 * and the expected message, if any, shown. cleanup then looks for scripted answers left over and
 * for an override cursor that stayed.
 */
#include "FailingSearch.h"
#include "MainWindowHarness.h"
#include "app/ClientTextArea.h"
#include "platform/MessageStyle.h"
#include "search/SearchSession.h"
#include "search/SearchTextBox.h"
#include "search/frmFindReplace.h"

#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <new>

// Declared ahead because Command, a pointer to a member of this class, has to exist before the
// class body uses it.
class tst_BusyCursor;
// The command a row runs, with what it needs before.
using Command = void (tst_BusyCursor::*)();
// Lets the pointer travel in a QVariant, which is how addColumn and QFETCH pass it. It has to
// stand outside the class and before its first use there.
Q_DECLARE_METATYPE(Command)

// Loading, saving and Replace All show the busy cursor while they work, and the normal pointer
// again on every way out. A message box or dialog shown under the busy cursor fails the test
// (FakePlatform).
class tst_BusyCursor : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    frmMainForm* w = nullptr;
    // The cursor at each change the work makes, in order.
    QList<bool> busyAtChange;

    static bool Busy() {
        // Null when no override is set, which counts as not busy.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::WaitCursor;
    }
    // Called after the text is set up, so that the preparing SetText is not recorded as a change
    // made by the work.
    void RecordBusyAtChanges() {
        const auto record = [this] { busyAtChange.append(Busy()); };
        connect(w->txtClientArea, &ClientTextArea::Change, this, record);
        connect(w, &QWidget::windowTitleChanged, this, record);
    }
    void ReplaceAll(const QString& term, const QString& replacement) {
        w->mnuFindReplace_Click();
        frmFindReplace* dialog = w->findReplaceDialog;
        // A failed check returns from this function alone, not from the test that called it. That
        // is why the tests look at currentTestFailed after running a command.
        QVERIFY(dialog);
        dialog->txtSearchTerm->setText(term);
        dialog->txtReplaceWithString->setText(replacement);
        dialog->cmdReplace->click();
    }

    // The work of each row, recording the cursor from where the work starts.
    void LoadFile(qint64 length) {
        const QString path = harness->WriteFile("a.txt", QByteArray(length, 'a'));
        // The recording starts before the load, so a change made ahead of the wait cursor would be
        // recorded as not busy.
        RecordBusyAtChanges();
        w->LoadDocument(path, "a.txt");
        QCOMPARE(w->document().FullPathToFile(), path);
    }
    void LoadSmallFile() { LoadFile(10); }
    void LoadLargeFile() {
        harness->Platform.ExpectMessage("Continue Opening", Answer::Yes);
        // At this length the window asks before it opens the file, while the 10 bytes of the small
        // file bring no question. An answer scripted but not asked for would fail in cleanup.
        LoadFile(150001);
    }
    void Save(void (frmMainForm::*command)(), const QString& path) {
        w->txtClientArea->SetText("abc");
        // The path is scripted as the answer to the file dialog before the command runs, since the
        // command asks for it on the way.
        harness->Platform.ExpectFileDialog(path);
        RecordBusyAtChanges();
        (w->*command)();
    }
    void SaveUntitled() {
        Save(&frmMainForm::mnuSave_Click, harness->PathOf("b.txt"));
        // The file gets a closing CR LF that the text area's "abc" does not have.
        QCOMPARE(ReadBytes(harness->PathOf("b.txt")), QByteArray("abc\r\n"));
    }
    void SaveAsNewFile() {
        Save(&frmMainForm::mnuSaveAs_Click, harness->PathOf("b.txt"));
        QCOMPARE(ReadBytes(harness->PathOf("b.txt")), QByteArray("abc\r\n"));
    }
    void ReplaceAllCats() {
        w->txtClientArea->SetText("cat cat");
        harness->Platform.ExpectMessage("Replaced All", Answer::Ok);
        RecordBusyAtChanges();
        ReplaceAll("cat", "dog");
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("dog dog"));
    }
    QString Folder() {
        const QString folder = harness->PathOf("sub");
        if (!QDir().mkdir(folder))
            QTest::qFail("the folder could not be made", __FILE__, __LINE__);
        return folder;
    }
    void LoadMissingFile() { w->LoadDocument(harness->PathOf("gone.txt"), "gone.txt"); }
    void LoadFolder() { w->LoadDocument(Folder(), "sub"); }
    void SaveOntoFolder() { Save(&frmMainForm::mnuSave_Click, Folder()); }
    void SaveAsOntoFolder() { Save(&frmMainForm::mnuSaveAs_Click, Folder()); }
    void ReplaceAllOutOfMemory() {
        w->txtClientArea->SetText("abc");
        // Makes the search itself run out of memory, so that the work ends by an exception instead
        // of a result.
        MakeSearchesFail(w->searchSession(), std::bad_alloc());
        ReplaceAll("abc", "x");
    }

private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
        busyAtChange.clear();
    }
    void cleanup() {
        QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        QVERIFY2(!QGuiApplication::overrideCursor(), "the busy cursor stayed");
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        harness.reset();
    }

    void theWorkRunsUnderTheBusyCursor_data() {
        QTest::addColumn<Command>("command");
        QTest::newRow("load") << &tst_BusyCursor::LoadSmallFile;
        QTest::newRow("load after the large-file question") << &tst_BusyCursor::LoadLargeFile;
        QTest::newRow("save of an untitled document") << &tst_BusyCursor::SaveUntitled;
        QTest::newRow("save as") << &tst_BusyCursor::SaveAsNewFile;
        QTest::newRow("replace all") << &tst_BusyCursor::ReplaceAllCats;
    }
    void theWorkRunsUnderTheBusyCursor() {
        QFETCH(Command, command);
        (this->*command)();
        if (QTest::currentTestFailed())
            return;
        // An empty list would pass the next comparison, so at least one change must have been
        // recorded.
        QVERIFY(!busyAtChange.isEmpty());
        // Compared with a list of the same length that is all true: three changes must read true,
        // true, true.
        QCOMPARE(busyAtChange, QList<bool>(busyAtChange.size(), true));
        QVERIFY(!Busy());
    }

    // Each of these shows its message after the work has begun, or ends without one.
    void aFailureRestoresTheCursorBeforeItsMessage_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("load of a missing file")
            << &tst_BusyCursor::LoadMissingFile << "File Open Error";
        // An empty title stands for no message: none is scripted, and the count below must be 0.
        QTest::newRow("load of a folder") << &tst_BusyCursor::LoadFolder << "";
        QTest::newRow("save onto a folder")
            << &tst_BusyCursor::SaveOntoFolder << "Error Saving File";
        QTest::newRow("save as onto a folder")
            << &tst_BusyCursor::SaveAsOntoFolder << "Error Saving File";
        QTest::newRow("replace all out of memory")
            << &tst_BusyCursor::ReplaceAllOutOfMemory << "Error Searching";
    }
    void aFailureRestoresTheCursorBeforeItsMessage() {
        QFETCH(Command, command);
        QFETCH(QString, title);
        if (!title.isEmpty())
            harness->Platform.ExpectMessage(title, Answer::Ok);
        (this->*command)();
        if (QTest::currentTestFailed())
            return;
        // The count shows a message that is missing as well as one too many.
        QCOMPARE(harness->Platform.Messages.size(), title.isEmpty() ? 0 : 1);
        QVERIFY(!Busy());
    }

    void aShownWindowDrawsWhatIsPendingBeforeTheLoadReadsTheFile() {
        w->show();
        // Waits for the window to be on screen, as a hidden one is sent no paint events to record.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QString path = harness->WriteFile("a.txt", "abc");
        QList<QString> order;
        connect(w->txtClientArea, &ClientTextArea::Change, this,
                [&order] { order.append("text"); });
        struct PaintSpy : QObject {
            QList<QString>& order;
            explicit PaintSpy(QList<QString>& o) : order(o) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint)
                    order.append("paint");
                // False passes the event on, so the viewport still paints as usual.
                return false;
            }
        } spy(order);
        w->txtClientArea->viewport()->installEventFilter(&spy);
        // As the part of the window that a closed dialog uncovers.
        w->txtClientArea->viewport()->update();
        // update() merely queues a paint. For "paint" to come first, the load has to let queued
        // painting through before it puts in the new text.
        w->LoadDocument(path, "a.txt");
        QVERIFY(!order.isEmpty());
        QCOMPARE(order.first(), QStringLiteral("paint"));
        QVERIFY(order.contains("text"));
    }
};

QTEST_MAIN(tst_BusyCursor)
#include "tst_BusyCursor.moc"

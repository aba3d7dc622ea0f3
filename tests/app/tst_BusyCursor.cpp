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
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::WaitCursor;
    }
    void RecordBusyAtChanges() {
        const auto record = [this] { busyAtChange.append(Busy()); };
        connect(w->txtClientArea, &QPlainTextEdit::textChanged, this, record);
        connect(w, &QWidget::windowTitleChanged, this, record);
    }
    void ReplaceAll(const QString& term, const QString& replacement) {
        w->mnuFindReplace_Click();
        frmFindReplace* dialog = w->findReplaceDialog;
        QVERIFY(dialog);
        dialog->txtSearchTerm->setText(term);
        dialog->txtReplaceWithString->setText(replacement);
        dialog->cmdReplace->click();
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
        QTest::addColumn<QString>("command");
        QTest::newRow("load") << "load";
        QTest::newRow("load after the large-file question") << "large";
        QTest::newRow("save of an untitled document") << "save";
        QTest::newRow("save as") << "saveas";
        QTest::newRow("replace all") << "replace";
    }
    void theWorkRunsUnderTheBusyCursor() {
        QFETCH(QString, command);
        FakePlatform& platform = harness->Platform;
        if (command == "load" || command == "large") {
            const QByteArray bytes(command == "large" ? 150001 : 10, 'a');
            const QString path = harness->WriteFile("a.txt", bytes);
            if (command == "large")
                platform.ExpectMessage("Continue Opening", Answer::Yes);
            RecordBusyAtChanges();
            w->LoadDocument(path, "a.txt");
            QCOMPARE(w->document().FullPathToFile(), path);
        } else if (command == "save" || command == "saveas") {
            w->txtClientArea->SetText("abc");
            platform.ExpectFileDialog(harness->PathOf("b.txt"));
            RecordBusyAtChanges();
            command == "save" ? w->mnuSave_Click() : w->mnuSaveAs_Click();
            QCOMPARE(ReadBytes(harness->PathOf("b.txt")), QByteArray("abc\r\n"));
        } else {
            w->txtClientArea->SetText("cat cat");
            platform.ExpectMessage("Replaced All", Answer::Ok);
            RecordBusyAtChanges();
            ReplaceAll("cat", "dog");
            QCOMPARE(w->txtClientArea->Text(), QStringLiteral("dog dog"));
        }
        QVERIFY(!busyAtChange.isEmpty());
        QCOMPARE(busyAtChange, QList<bool>(busyAtChange.size(), true));
        QVERIFY(!Busy());
    }

    // Each of these shows its message after the work has begun, or ends without one.
    void aFailureRestoresTheCursorBeforeItsMessage_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("load of a missing file") << "missing"
                                                << "File Open Error";
        QTest::newRow("load of a folder") << "folder"
                                          << "";
        QTest::newRow("save onto a folder") << "save"
                                            << "Error Saving File";
        QTest::newRow("save as onto a folder") << "saveas"
                                               << "Error Saving File";
        QTest::newRow("replace all out of memory") << "replace"
                                                   << "Error Searching";
    }
    void aFailureRestoresTheCursorBeforeItsMessage() {
        QFETCH(QString, command);
        QFETCH(QString, title);
        if (!title.isEmpty())
            harness->Platform.ExpectMessage(title, Answer::Ok);
        const QString folder = harness->PathOf("sub");
        QVERIFY(QDir().mkdir(folder));
        if (command == "missing") {
            w->LoadDocument(harness->PathOf("gone.txt"), "gone.txt");
        } else if (command == "folder") {
            w->LoadDocument(folder, "sub");
        } else if (command == "save" || command == "saveas") {
            w->txtClientArea->SetText("abc");
            harness->Platform.ExpectFileDialog(folder);
            command == "save" ? w->mnuSave_Click() : w->mnuSaveAs_Click();
        } else {
            w->txtClientArea->SetText("abc");
            w->searchSession().SearchedText = [](qint16) -> QString { throw std::bad_alloc(); };
            ReplaceAll("abc", "x");
        }
        QCOMPARE(harness->Platform.Messages.size(), title.isEmpty() ? 0 : 1);
        QVERIFY(!Busy());
    }

    void aShownWindowDrawsWhatIsPendingBeforeTheLoadReadsTheFile() {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QString path = harness->WriteFile("a.txt", "abc");
        QList<QString> order;
        connect(w->txtClientArea, &QPlainTextEdit::textChanged, this,
                [&order] { order.append("text"); });
        struct PaintSpy : QObject {
            QList<QString>& order;
            explicit PaintSpy(QList<QString>& o) : order(o) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint)
                    order.append("paint");
                return false;
            }
        } spy(order);
        w->txtClientArea->viewport()->installEventFilter(&spy);
        // As the part of the window that a closed dialog uncovers.
        w->txtClientArea->viewport()->update();
        w->LoadDocument(path, "a.txt");
        QVERIFY(!order.isEmpty());
        QCOMPARE(order.first(), QStringLiteral("paint"));
        QVERIFY(order.contains("text"));
    }
};

QTEST_MAIN(tst_BusyCursor)
#include "tst_BusyCursor.moc"

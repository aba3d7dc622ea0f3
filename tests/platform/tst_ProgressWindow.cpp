/*
 * Opens progress windows through QtPlatform::ShowProgress and inspects the QProgressDialog that Qt
 * then holds. Each test row gets a fresh, exposed main window from init, which the dialog must
 * take as its parent without being told of it. The tests play the work through the returned
 * object's Advance and the user through the dialog itself. Destroying the returned object is what
 * must take the dialog away.
 */
#include "platform/QtPlatform.h"

#include <QApplication>
#include <QMainWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

namespace {
// Finds hidden dialogs too, so a null result means that the dialog is destroyed, not just out of
// sight.
QProgressDialog* Shown() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(window))
            return dialog;
    return nullptr;
}

QPushButton* CancelButton(QProgressDialog& dialog) {
    return dialog.findChild<QPushButton*>();
}
} // namespace

// The real progress window: over the main window, modal to it, and a cancel that only reports
// it, so that the window stays up, blocking the main window, until the work has stopped.
class tst_ProgressWindow : public QObject {
    Q_OBJECT
    QtPlatform platform;
    std::unique_ptr<QMainWindow> main;

private Q_SLOTS:
    void init() {
        main = std::make_unique<QMainWindow>();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    // Runs after the test's locals are gone, also when a check fails early, so the progress object
    // ends before the main window that its dialog is a child of.
    void cleanup() { main.reset(); }

    void itIsModalToTheMainWindowAndShowsHowFarTheWorkHasCome() {
        auto progress = platform.ShowProgress("Opening", "Opening big.txt...", 4000, true);
        QProgressDialog* dialog = Shown();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Opening"));
        QCOMPARE(dialog->labelText(), QStringLiteral("Opening big.txt..."));
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->parentWidget(), main.get());
        QVERIFY(dialog->minimumDuration() >= 500);
        QVERIFY(progress->Advance(1000));
        // 1000 of 4000 is a quarter, whatever range the dialog counts in.
        QCOMPARE(dialog->value() * 4, dialog->maximum());
        // More than fits in an int.
        progress = platform.ShowProgress("Opening", "Opening big.txt...", 4LL << 32, true);
        // Three quarters of a total of 4 times 2^32: the dialog counts in ints, so both numbers
        // have to be scaled down alike.
        QVERIFY(progress->Advance(3LL << 32));
        QCOMPARE(Shown()->value() * 4, Shown()->maximum() * 3);
        progress.reset();
        QVERIFY(!Shown());
    }

    void aCancelIsReportedAndTheWindowStaysUntilTheWorkEnds_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel button") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("closed") << 2;
    }
    void aCancelIsReportedAndTheWindowStaysUntilTheWorkEnds() {
        QFETCH(int, how);
        auto progress = platform.ShowProgress("Opening", "Opening big.txt...", 100, true);
        QProgressDialog* dialog = Shown();
        QVERIFY(dialog && CancelButton(*dialog));
        // Shown by hand, as the minimum duration would still hold it back, and the key and the
        // close are meant for a window on screen.
        dialog->show();
        QVERIFY(progress->Advance(10));
        if (how == 0)
            CancelButton(*dialog)->click();
        else if (how == 1)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        QVERIFY(!progress->Advance(20));
        QVERIFY(dialog->isVisible());
        progress.reset();
        QVERIFY(!Shown());
    }

    void workThatCannotStopHasNoCancelAndIgnoresEsc() {
        auto progress = platform.ShowProgress("Saving", "Saving big.txt...", 100, false);
        QProgressDialog* dialog = Shown();
        QVERIFY(dialog);
        dialog->show();
        QVERIFY(!CancelButton(*dialog) || !CancelButton(*dialog)->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->close();
        // Neither Esc nor the close before it may count as a cancel.
        QVERIFY(progress->Advance(50));
        QVERIFY(dialog->isVisible());
    }
};

QTEST_MAIN(tst_ProgressWindow)
#include "tst_ProgressWindow.moc"

/*
 * Closes the main window in various states and checks what it asks, what it writes to the file and
 * whether it stores its placement. init gives each test a new harness and a shown window. Answers
 * to message boxes and file dialogs are scripted before the close, and cleanup fails a test that
 * leaves one unused. The placement is read back from the harness's settings store, which separates
 * whether the window closed from whether it stored anything.
 */
#include "MainWindowHarness.h"
#include "app/ClientTextArea.h"
#include "settings/SettingsKeys.h"

#include <QFile>
#include <QTest>

using Measure = frmMainForm::WindowMeasure;

class tst_Closing : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    frmMainForm* w = nullptr;

    // The default returned for a missing key is a text that no stored measure has, so absent and
    // stored can be told apart.
    QString Stored(const QString& key) {
        return harness->Store->ReadSetting(Settings::Application, "WindowState", key, "(absent)");
    }
    // Width stands for the whole placement here.
    bool PlacementStored() { return Stored("Width") != QLatin1String("(absent)"); }
    void Type(const QString& text) { QTest::keyClicks(w->txtClientArea, text); }
    QString ReadOnlyFile() {
        const QString path = harness->WriteFile("locked.txt", "kept\r\n");
        // The permissions are taken away after the text is written, since writing it needs them.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        return path;
    }

private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
        // Several tests tell a window that stayed from one that closed by isVisible, so it has to
        // be visible to begin with.
        w->show();
    }
    void cleanup() {
        // Has to come before the reset, because the script belongs to the harness.
        QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void anUnmodifiedDocumentClosesWithoutAQuestionAndStoresThePlacement() {
        w->SetOuterMeasure(Measure::Width, 9000);
        w->SetOuterMeasure(Measure::Left, 300);
        QVERIFY(w->close());
        QVERIFY(harness->Platform.Messages.isEmpty());
        QCOMPARE(Stored("State"), QStringLiteral("0"));
        QCOMPARE(Stored("Width"), QStringLiteral("9000"));
        // Height and Top were not set above, so these are the measures the window started with.
        QCOMPARE(Stored("Height"), QStringLiteral("6585"));
        QCOMPARE(Stored("Left"), QStringLiteral("300"));
        QCOMPARE(Stored("Top"), QStringLiteral("765"));
    }

    void aModifiedUntitledDocumentAsksAndCancelKeepsTheWindowButStoresThePlacement() {
        Type("draft");
        // The tests' names tell the answers apart: 2 is Cancel, 6 is Yes and 7 is No.
        harness->Platform.ExpectMessage("Save", 2);
        QVERIFY(!w->close());
        const auto& question = harness->Platform.Messages.first();
        QCOMPARE(question.Text, QStringLiteral("You haven't saved the file. Would you like save it "
                                               "now, before exiting?"));
        QCOMPARE(question.Style, 35);
        QVERIFY(w->isVisible());
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("draft"));
        // Cancel stops the close but not the storing: the placement is there although the window
        // stays.
        QVERIFY(PlacementStored());
    }

    void answeringNoClosesAndStoresThePlacement() {
        Type("draft");
        harness->Platform.ExpectMessage("Save", 7);
        QVERIFY(w->close());
        QVERIFY(PlacementStored());
    }

    void yesWithASaveThatDidNotHappenKeepsTheWindowAndTheText() {
        Type("draft");
        harness->Platform.ExpectMessage("Save", 6);
        harness->Platform.ExpectFileDialog(QString()); // the save dialog is cancelled
        // Yes is not enough to close. The dialog gave no path, so nothing was saved, and the text
        // is still there and still modified.
        QVERIFY(!w->close());
        QVERIFY(w->document().IsModified());
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("draft"));
        QVERIFY(PlacementStored());
    }

    void yesSavesAnUntitledDocumentAndCloses() {
        Type("draft");
        const QString target = harness->PathOf("saved.txt");
        harness->Platform.ExpectMessage("Save", 6);
        harness->Platform.ExpectFileDialog(target);
        QVERIFY(w->close());
        // The file ends in a CR LF that was not typed.
        QCOMPARE(ReadBytes(target), QByteArray("draft\r\n"));
        QVERIFY(PlacementStored());
    }

    void aTextModifiedAndThenEmptiedClosesWithoutAQuestion() {
        Type("x");
        QTest::keyClick(w->txtClientArea, Qt::Key_Backspace);
        // The document still counts as modified after the Backspace. That no question comes is
        // therefore due to the empty text, not to the flag.
        QVERIFY(w->document().IsModified());
        QVERIFY(w->close());
        QVERIFY(harness->Platform.Messages.isEmpty());
        QVERIFY(PlacementStored());
    }

    void aModifiedReadOnlyDocumentAnsweredYesStaysOpenAndStoresNothing() {
        w->document().Bind(ReadOnlyFile(), QStringLiteral("ro.txt"));
        Type("edit");
        // A read-only file brings a question with another title, and Yes means going back to the
        // text. Unlike Cancel for an untitled document, this leaves the placement unstored.
        harness->Platform.ExpectMessage("Save File", 6);
        QVERIFY(!w->close());
        const auto& question = harness->Platform.Messages.first();
        QCOMPARE(question.Text,
                 QStringLiteral("The currently opened file is read-only and can't be saved. You "
                                "may, however still use Save As to save it with another name. "
                                "Would you like to return back to save the file? (Clicking No "
                                "will unsave and exit the applcation)"));
        QCOMPARE(question.Style, 36);
        QVERIFY(!PlacementStored());
    }

    void aModifiedReadOnlyDocumentAnsweredNoClosesWithoutStoringThePlacement() {
        w->document().Bind(ReadOnlyFile(), QStringLiteral("ro.txt"));
        Type("edit");
        harness->Platform.ExpectMessage("Save File", 7);
        QVERIFY(w->close());
        // No closes the window, yet the placement is left out here too, so for a modified
        // read-only document neither answer stores it.
        QVERIFY(!PlacementStored());
        // The file must still hold its first text: the edit is dropped, not written.
        QCOMPARE(ReadBytes(w->document().FullPathToFile()), QByteArray("kept\r\n"));
    }

    void anUnmodifiedReadOnlyDocumentClosesQuietly() {
        w->document().Bind(ReadOnlyFile(), QStringLiteral("ro.txt"));
        QVERIFY(w->close());
        QVERIFY(harness->Platform.Messages.isEmpty());
        QVERIFY(PlacementStored());
    }

    void exitClosesTheWindowThroughTheSameSequence() {
        Type("draft");
        harness->Platform.ExpectMessage("Save", 2);
        w->mnuExit->trigger();
        // trigger() returns nothing, so visibility shows the outcome. The same window is used
        // twice: Cancel keeps it, and the No that follows closes it.
        QVERIFY(w->isVisible());
        harness->Platform.ExpectMessage("Save", 7);
        w->mnuExit->trigger();
        QVERIFY(!w->isVisible());
    }

    void aClosedWindowStoresWhatTheNextStartRestores() {
        w->SetOuterMeasure(Measure::Width, 9990);
        w->SetOuterMeasure(Measure::Height, 7005);
        w->SetOuterMeasure(Measure::Left, 2010);
        w->SetOuterMeasure(Measure::Top, 1200);
        QVERIFY(w->close());
        // The first window is gone before the second is made. The second is given no measures by
        // the test, so it has them from the settings alone.
        harness->Destroy();
        w = &harness->Create();
        w->show();
        QVERIFY(w->close());
        QCOMPARE(Stored("Width"), QStringLiteral("9990"));
        QCOMPARE(Stored("Height"), QStringLiteral("7005"));
        QCOMPARE(Stored("Left"), QStringLiteral("2010"));
        QCOMPARE(Stored("Top"), QStringLiteral("1200"));
    }
};

QTEST_MAIN(tst_Closing)
#include "tst_Closing.moc"

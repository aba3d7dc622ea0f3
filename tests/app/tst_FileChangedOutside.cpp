/*
 * Loads a file into the main window, changes or removes that file on disk behind the window's
 * back, and checks which question follows and what becomes of the text. Each test scripts an
 * answer on the harness's fake platform, touches the file, then lets the event loop run until the
 * message has been recorded. The answer decides the outcome: Yes reloads, No keeps the text. The
 * last tests cover saving, where a change must be asked about once at most and the window's own
 * write not at all. Tests that expect silence wait a fixed time, since there is no event to wait
 * for.
 */
#include "MainWindowHarness.h"
#include "app/ClientTextArea.h"
#include "files/DocumentSession.h"
#include "platform/MessageStyle.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <cstdio>

// The window tells another program's change to the file it holds, as it happens.
class tst_FileChangedOutside : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    // Refers to the window that the current harness made, so it is good only between init and
    // cleanup; init points it at the new window for every test and data row.
    frmMainForm* w = nullptr;

    // Gives up to two seconds for activation. Callers skip rather than fail on false, because a
    // desktop may refuse to activate a window and that says nothing about the code under test.
    bool Active() {
        w->show();
        QApplication::setActiveWindow(w);
        w->activateWindow();
        return QTest::qWaitForWindowActive(w, 2000) || w->isActiveWindow();
    }
    // The bytes reach the disk when the QFile is destroyed at the end, so the change is complete
    // before the caller waits for it. A failed check here returns from this helper alone: the test
    // is marked as failed, but its next line still runs.
    static void Append(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
    }
    void cleanup() {
        // An answer left over means that an expected question never came, which the tests
        // themselves could otherwise miss.
        QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void aChangedFileIsReloadedOnYesAndUndoneInOneStep() {
        const QString path = harness->LoadFile("log.txt", "one\r\ntwo\r\n");
        if (!Active())
            QSKIP("the window did not become active");
        // "one\n" takes offsets 0 to 3, so offset 5 lies in "two", the line with index 1 that the
        // check after the reload looks for.
        w->txtClientArea->SetSelection(5, 5);
        harness->Platform.ExpectMessage("File Changed", Answer::Yes);
        Append(path, "three\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(harness->Platform.Messages.size(), 1, 5000);
        const auto question = harness->Platform.Messages.first();
        QVERIFY2(question.Text.contains(QStringLiteral("reload")), qPrintable(question.Text));
        // Masking with YesNo leaves out the other bits of the style, such as an icon, so these may
        // change without failing the test.
        QCOMPARE(question.Style & MessageStyle::YesNo, MessageStyle::YesNo);
        // The message is recorded before the reload has necessarily put its text in place, so this
        // comparison retries too.
        QTRY_COMPARE(w->txtClientArea->Text(), QStringLiteral("one\ntwo\nthree\n"));
        // The caret stays on its line.
        QCOMPARE(w->txtClientArea->Buffer().LineOf(w->txtClientArea->Caret()), 1);
        // A single Undo has to take back the whole reload; a reload made of several edits would
        // leave a text in between.
        w->txtClientArea->Undo();
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("one\ntwo\n"));
    }

    // cancelAt is the number of the progress advance at which to cancel; 0 lets the reload run to
    // its end.
    void aLongReloadShowsItsProgressAndCancelledLeavesTheText_data() {
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("to its end") << 0;
        QTest::newRow("cancelled") << 2;
    }
    void aLongReloadShowsItsProgressAndCancelledLeavesTheText() {
        QFETCH(int, cancelAt);
        // 19 bytes a line times 20000 makes 380000 bytes, enough for the load to ask its own
        // question first, which is why that answer is scripted before LoadFile.
        const QByteArray lines = QByteArray("a line of the log\r\n").repeated(20000);
        harness->Platform.ExpectMessage("Continue Opening", Answer::Yes);
        const QString path = harness->LoadFile("long.txt", lines);
        if (!Active())
            QSKIP("the window did not become active");
        const QString loaded = w->txtClientArea->Text();
        // Set after the first load, so it bears on the reload alone. The cancelled row needs at
        // least two advances before the end is reached.
        w->documentSession().ProgressStep = 4096;
        if (cancelAt)
            harness->Platform.CancelProgressAt(cancelAt);
        harness->Platform.ExpectMessage("File Changed", Answer::Yes);
        Append(path, "appended\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(harness->Platform.Progresses.size(), 1, 5000);
        // Held by reference, because the record is still being filled in while the next line waits
        // for Ended.
        const FakePlatform::ProgressRecord& shown = harness->Platform.Progresses.first();
        QTRY_VERIFY(shown.Ended);
        QCOMPARE(shown.Title, QStringLiteral("Reloading"));
        QVERIFY2(shown.Label.contains(QStringLiteral("long.txt")), qPrintable(shown.Label));
        QVERIFY(shown.Cancellable);
        // The total counts the bytes on disk, carriage returns included: 380000 and the 10 of
        // "appended\r\n" make 380010.
        QCOMPARE(shown.Total, lines.size() + 10);
        if (cancelAt) {
            // Cancelling at advance 2 must leave exactly two advances on record, so no more work
            // is reported after the cancel.
            QCOMPARE(shown.Advances.size(), cancelAt);
            QCOMPARE(w->txtClientArea->Text(), loaded);
        } else {
            QCOMPARE(shown.Advances.last(), lines.size() + 10);
            QCOMPARE(w->txtClientArea->Text(), loaded + QStringLiteral("appended\n"));
        }
        QVERIFY(!w->document().IsModified());
        // Only the questions were shown (the large file's, then the change's), nothing after.
        QCOMPARE(harness->Platform.Messages.size(), 2);
    }

    void aModifiedDocumentAsksWithNoAsTheDefaultAndNoKeepsTheText() {
        const QString path = harness->LoadFile("notes.txt", "kept\r\n");
        if (!Active())
            QSKIP("the window did not become active");
        // Typing makes the document modified, which turns the question into one that warns of
        // losing changes and has its second button, No, as the default.
        QTest::keyClicks(w->txtClientArea, "mine ");
        harness->Platform.ExpectMessage("File Changed", Answer::No);
        Append(path, "theirs\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(harness->Platform.Messages.size(), 1, 5000);
        const auto question = harness->Platform.Messages.first();
        QVERIFY2(question.Text.contains(QStringLiteral("lose")), qPrintable(question.Text));
        QCOMPARE(question.Style & MessageStyle::DefaultButton2, MessageStyle::DefaultButton2);
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("mine kept\n"));
        // The same change is not asked about again.
        QTest::qWait(500);
        QCOMPARE(harness->Platform.Messages.size(), 1);
    }

    void aDeletedFileIsToldOnceAndLeavesTheTextToSave() {
        const QString path = harness->LoadFile("gone.txt", "text\r\n");
        if (!Active())
            QSKIP("the window did not become active");
        harness->Platform.ExpectMessage("File Changed", Answer::Ok);
        QVERIFY(QFile::remove(path));
        QTRY_COMPARE_WITH_TIMEOUT(harness->Platform.Messages.size(), 1, 5000);
        // The mask keeps the low three bits of the style, so higher bits have no part in the
        // comparison.
        QCOMPARE(harness->Platform.Messages.first().Style & 7, MessageStyle::OkOnly);
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("text\n"));
        // Nothing was typed, yet the document must count as modified, because its text is no
        // longer in any file at that path.
        QVERIFY(w->document().IsModified());
    }

    void aChangeAskedAboutAtSaveIsNotAskedAboutAgain() {
        const QString path = harness->LoadFile("both.txt", "first\r\n");
        if (!Active())
            QSKIP("the window did not become active");
        QTest::keyClicks(w->txtClientArea, "mine ");
        // Replaced as editors save, and saved over at once, before the watch has told it.
        QFile replacement(path + ".new");
        QVERIFY(replacement.open(QIODevice::WriteOnly));
        QCOMPARE(replacement.write("theirs\r\n"), 8);
        // Closing writes out the buffered bytes, so the rename moves a complete file.
        replacement.close();
        // The C function replaces an existing file, which QFile::rename refuses to do. No events
        // run between here and the save, so the save has to find the change by itself.
        QVERIFY(::rename(qPrintable(path + ".new"), qPrintable(path)) == 0);
        harness->Platform.ExpectMessage("File Changed", Answer::No);
        w->mnuSave_Click();
        QCOMPARE(harness->Platform.Messages.size(), 1);
        // The question asked at save is a different one from the watch's, which speaks of
        // reloading.
        QVERIFY2(!harness->Platform.Messages.first().Text.contains(QStringLiteral("reload")),
                 qPrintable(harness->Platform.Messages.first().Text));
        // Leaves time for a late notice of the rename, which must not lead to a second question.
        QTest::qWait(800);
        QCOMPARE(harness->Platform.Messages.size(), 1);
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("mine first\n"));
    }

    void theEditorsOwnSaveRaisesNoQuestion() {
        harness->LoadFile("mine.txt", "text\r\n");
        if (!Active())
            QSKIP("the window did not become active");
        QTest::keyClicks(w->txtClientArea, "more ");
        w->mnuSave_Click();
        // The save changes the file on disk just as another program would; the wait gives the
        // watch time to report it, and no message may follow.
        QTest::qWait(600);
        QVERIFY(harness->Platform.Messages.isEmpty());
    }
};

// The moc output is included below because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(tst_FileChangedOutside)
#include "tst_FileChangedOutside.moc"

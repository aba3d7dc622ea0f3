/*
 * Checks that unsaved text survives an editor that ends without closing, and that no record
 * outlives the need for it. The usual path is to type, flush the record to disk, destroy the
 * window without closing it, create another on the same folders and let OfferLeftBehind ask what
 * to do. The harness lives through this, so its folders, files and scripted platform link one
 * editor to the next. Records are written behind the window's back, so tests wait for the disk
 * before they count files. The last test does the same for a save cut short in another process.
 */
#include "MainWindowHarness.h"
#include "NativeFiles.h"
#include "app/ClientTextArea.h"
#include "app/CommandLine.h"
#include "app/RecoveryKeeper.h"
#include "search/SearchSession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The title of the offer, and also of the message that follows when a record is damaged.
const QString Recover = QStringLiteral("Recover Document");
// Answers are passed to ExpectMessage as plain numbers, the same ones the Windows message box
// returns for these buttons.
constexpr int Yes = 6;
constexpr int No = 7;
constexpr int Cancel = 2;
constexpr int Ok = 1;

} // namespace

// The window's record of unsaved changes: written as the text changes, removed when nothing
// unsaved is left, and offered back at the next start when the editor did not close normally.
class tst_Recovery : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    // Null between Crash and Restart, when there is no editor.
    frmMainForm* w = nullptr;

    QString RecordFolder() const {
        return harness->StateFolder() + QStringLiteral("/Tyloran/recovery");
    }
    QStringList Records() const {
        // A folder that does not exist yet lists as empty, so this also works before the first
        // record is written.
        return QDir(RecordFolder()).entryList({QStringLiteral("*.tyr")}, QDir::Files);
    }
    void Type(const QString& text) {
        // A line break has to be pressed as Return, so the text is sent line by line. "one\ntwo\n"
        // splits into "one", "two" and an empty piece, which gives the two Returns; an empty text
        // sends nothing.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(w->txtClientArea, Qt::Key_Return);
            QTest::keyClicks(w->txtClientArea, lines[i]);
        }
    }
    // Everything handed to the disk so far is on it.
    void Settle() {
        // Both calls are needed: the first hands over changes still waiting for a pause in typing,
        // the second waits until they are written.
        w->recoveryKeeper().FlushNow();
        w->recoveryKeeper().Store()->WaitForDisk();
    }
    // The editor ends without closing, as a crash or a kill after the last flush would.
    void Crash() {
        // Flushing first fixes what the record holds, so the result does not depend on when the
        // typing pause ended. Destroying the window skips its close handling, which would ask
        // about saving and remove the record. The harness keeps the folders for Restart.
        Settle();
        harness->Destroy();
        w = nullptr;
    }
    frmMainForm& Restart() {
        w = &harness->Create();
        return *w;
    }
    void ExpectOffer(int answer) { harness->Platform.ExpectMessage(Recover, answer); }
    // Whether a window becomes active depends on the desktop the tests run on, so the caller skips
    // its test when this gives false.
    bool Active() {
        w->show();
        QApplication::setActiveWindow(w);
        w->activateWindow();
        return QTest::qWaitForWindowActive(w, 2000) || w->isActiveWindow();
    }
private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
    }
    void cleanup() {
        QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void typingWritesARecordAPauseLater() {
        QVERIFY(Records().isEmpty());
        Type("draft");
        // Checked before the event loop runs again, so the pause cannot have ended yet. The
        // retried checks below do run the loop, and that lets the write happen.
        QVERIFY(Records().isEmpty()); // nothing waits on the disk while typing
        QTRY_COMPARE(Records().size(), 1);
        QTRY_VERIFY(!w->recoveryKeeper().Record()->WantsFlush());
        // The record's name comes before its first batch is synced.
        QTRY_VERIFY(w->recoveryKeeper().Record()->BatchesWritten() >= 1);
        struct stat facts {};
        QCOMPARE(::stat(QFile::encodeName(RecordFolder()).constData(), &facts), 0);
        // Records hold the user's unsaved text, so the folder must be closed to the group and to
        // others. The mask drops the file type bits that stat returns along with the permissions.
        QCOMPARE(facts.st_mode & 0777, 0700u);
    }

    void nothingUnsavedLeftRemovesTheRecord_data() {
        // Each row is one way to leave nothing unsaved. The step name selects the branch of the
        // test, and its last branch serves "close-empty".
        QTest::addColumn<QString>("step");
        QTest::newRow("save") << "save";
        QTest::newRow("no, then new") << "new";
        QTest::newRow("no, then open") << "open";
        QTest::newRow("close answering no") << "close";
        QTest::newRow("close after saving") << "close-saving";
        QTest::newRow("all text deleted, then close") << "close-empty";
    }
    void nothingUnsavedLeftRemovesTheRecord() {
        QFETCH(QString, step);
        const QString other = harness->WriteFile("other.txt", "other\n");
        const QString saved = harness->PathOf("saved.txt");
        Type("draft");
        Settle();
        // Makes sure there is a record to remove, without which the check at the end would prove
        // nothing.
        QCOMPARE(Records().size(), 1);
        if (step == "save") {
            harness->Platform.ExpectFileDialog(saved);
            w->mnuSave_Click();
        } else if (step == "new") {
            harness->Platform.ExpectMessage("Save File", No);
            w->mnuNew_Click();
        } else if (step == "open") {
            // Answers are scripted in the order the window asks: first whether to save, then which
            // file to open, then about saving again from within the load.
            harness->Platform.ExpectMessage("Save File", No);
            harness->Platform.ExpectFileDialog(other);
            harness->Platform.ExpectMessage("Save File", No); // the load asks once more
            w->mnuOpen_Click();
            QCOMPARE(w->txtClientArea->Text(), QStringLiteral("other\n"));
        } else if (step == "close") {
            // Closing asks under the title "Save", whereas New and Open ask under "Save File".
            harness->Platform.ExpectMessage("Save", No);
            QVERIFY(w->close());
        } else if (step == "close-saving") {
            harness->Platform.ExpectMessage("Save", Yes);
            harness->Platform.ExpectFileDialog(saved);
            QVERIFY(w->close());
        } else {
            // No question is scripted here: an untitled document whose text has all been deleted
            // closes without asking, although it was changed.
            w->txtClientArea->SelectAll();
            w->txtClientArea->DeleteSelection();
            QVERIFY(w->close());
        }
        // Removal also goes through the store's disk work, so the folder is read only after that
        // is done.
        w->recoveryKeeper().Store()->WaitForDisk();
        QCOMPARE(Records(), QStringList());
        // The next change starts a record again, from what the document now holds.
        if (!w->isVisible() && step.startsWith("close"))
            return;
        Type("x");
        Settle();
        QCOMPARE(Records().size(), 1);
    }

    void aCancelledQuestionKeepsTheRecord() {
        Type("draft");
        Settle();
        // Answering No does not yet give up the text. The dialog is cancelled after it, the draft
        // stays in the window, and so its record must stay too.
        harness->Platform.ExpectMessage("Save File", No);
        harness->Platform.ExpectFileDialog(QString()); // the open dialog cancelled
        w->mnuOpen_Click();
        harness->Platform.ExpectMessage("Save", Cancel);
        QVERIFY(!w->close());
        w->recoveryKeeper().Store()->WaitForDisk();
        QCOMPARE(Records().size(), 1);
    }

    void anUntitledDocumentIsOfferedBackAndRecoveredModified() {
        Type("first line\nsecond");
        Crash();
        Restart();
        QVERIFY(w->txtClientArea->Text().isEmpty()); // the offer comes after startup
        ExpectOffer(Yes);
        w->OfferLeftBehind();
        const FakePlatform::Message offer = harness->Platform.Messages.last();
        QVERIFY2(offer.Text.startsWith("Untitled has unsaved changes"), qPrintable(offer.Text));
        QVERIFY(offer.Text.contains(
            QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)));
        QCOMPARE(offer.Style, 3 + 32); // Yes, No, Cancel; Yes the default
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("first line\nsecond"));
        QVERIFY(w->document().IsModified());
        QVERIFY(!w->document().HasFileName());
        QCOMPARE(w->windowTitle(), QStringLiteral("Untitled - Tyloran"));
        // The recovered text has a record of this editor's, and the one it came from is gone.
        Settle();
        // Exactly one: a second would mean that the old record was kept beside the new one and
        // would be offered again.
        QCOMPARE(Records().size(), 1);
        // The caret is at the start after recovery, so the "!" lands before "first". Crashing once
        // more shows that recovered text is protected like typed text.
        Type("!");
        Crash();
        Restart();
        ExpectOffer(Yes);
        w->OfferLeftBehind();
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("!first line\nsecond"));
    }

    void aBoundDocumentIsRecoveredBoundSoSaveWritesItsFile() {
        const QString path = harness->LoadFile("notes.txt", "alpha\r\nbeta\r\n");
        // Position 5 is just after "alpha". The window shows the CR LF of the file as a single
        // line feed, so positions count one character for each break.
        w->txtClientArea->SetSelection(5, 5);
        Type(" one");
        Crash();
        Restart();
        ExpectOffer(Yes);
        w->OfferLeftBehind();
        // A bound document is offered by its full path, an untitled one by the word "Untitled".
        QVERIFY(harness->Platform.Messages.last().Text.startsWith(path + " has unsaved changes"));
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("alpha one\nbeta\n"));
        QVERIFY(w->document().IsModified());
        QCOMPARE(w->document().FullPathToFile(), path);
        QCOMPARE(w->windowTitle(), QStringLiteral("notes.txt - Tyloran"));
        w->mnuSave_Click(); // no dialog: it is bound
        // The recovered document also keeps the file's CR LF line breaks, which are written back
        // on saving.
        QCOMPARE(ReadBytes(path), QByteArray("alpha one\r\nbeta\r\n"));
        w->recoveryKeeper().Store()->WaitForDisk();
        QVERIFY(Records().isEmpty());
    }

    void changesAfterASaveAreRecoveredAsShownThoughTheFileGainedALineBreak() {
        const QString path = harness->PathOf("saved.txt");
        Type("no final break");
        harness->Platform.ExpectFileDialog(path);
        w->mnuSave_Click();
        // The file now ends in a line break that the window does not show. A record that simply
        // took the saved file as its start would bring that break back, so the recovered text is
        // checked to end in "break!".
        QCOMPARE(ReadBytes(path), QByteArray("no final break\r\n"));
        Type("!");
        Crash();
        Restart();
        ExpectOffer(Yes);
        w->OfferLeftBehind();
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("no final break!"));
    }

    void changesAfterASaveOfAWholeLastLineStartFromTheFileSaved() {
        const QString path = harness->PathOf("lines.txt");
        Type("one\ntwo\n");
        harness->Platform.ExpectFileDialog(path);
        w->mnuSave_Click();
        // The text ends in a line break already, so saving adds none and the file and the window
        // hold the same lines. Position 3 is the end of "one".
        w->txtClientArea->SetSelection(3, 3);
        Type(" more");
        QVERIFY(w->recoveryKeeper().Record()); // started from the file saved, not a copy
        Crash();
        Restart();
        ExpectOffer(Yes);
        w->OfferLeftBehind();
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("one more\ntwo\n"));
    }

    void aReloadRemovesTheRecordAndItsUndoStartsOneFromTheFileRead_data() {
        QTest::addColumn<QString>("typed");
        // With nothing typed there is no record before the reload; with "mine " typed there is
        // one, and the reload must remove it.
        QTest::newRow("unmodified") << QString();
        QTest::newRow("unsaved changes lost") << QStringLiteral("mine ");
    }
    void aReloadRemovesTheRecordAndItsUndoStartsOneFromTheFileRead() {
        QFETCH(QString, typed);
        const QString path = harness->LoadFile("log.txt", "one\r\ntwo\r\n");
        if (!Active())
            QSKIP("the window did not become active");
        Type(typed);
        Settle();
        QCOMPARE(Records().size(), typed.isEmpty() ? 0 : 1);
        // Yes accepts the reload. It is scripted for both rows, and cleanup checks that it was
        // used, so an unmodified document has to ask as well.
        harness->Platform.ExpectMessage("File Changed", Yes);
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write("three\r\n"), 7);
        // QFile buffers what it writes, so the new line is sure to be in the file only once it is
        // closed.
        file.close();
        // The window has to notice the change by itself, hence the retrying, for up to five
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(w->txtClientArea->Text(), QStringLiteral("one\ntwo\nthree\n"),
                                  5000);
        QVERIFY(!w->document().IsModified());
        Settle();
        QCOMPARE(Records(), QStringList());
        QVERIFY(!w->recoveryKeeper().Record());
        w->txtClientArea->Undo();
        // The caret stood at the start when the text was typed, so it comes before "one".
        const QString undone = typed + QStringLiteral("one\ntwo\n");
        QCOMPARE(w->txtClientArea->Text(), undone);
        // Undoing the reload brings back text that differs from the file on disk, which makes it
        // unsaved again. A record therefore has to start at once, although the one before the
        // reload is gone.
        QVERIFY(w->recoveryKeeper().Record());
        Crash();
        Restart();
        ExpectOffer(Yes);
        w->OfferLeftBehind();
        QCOMPARE(w->txtClientArea->Text(), undone);
    }

    void aFileChangedOrDeletedSinceIsRecoveredAndSaveAsksFirst_data() {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("changed") << false;
        QTest::newRow("deleted") << true;
    }
    void aFileChangedOrDeletedSinceIsRecoveredAndSaveAsksFirst() {
        QFETCH(bool, deleted);
        const QString path = harness->LoadFile("notes.txt", "alpha\nbeta\n");
        w->txtClientArea->SetSelection(0, 0);
        Type(">");
        Crash();
        if (deleted)
            QVERIFY(QFile::remove(path));
        else
            QVERIFY(WriteBytes(path, "another program's text, longer than before\n"));
        Restart();
        ExpectOffer(Yes);
        w->OfferLeftBehind();
        // The file on disk has been removed or overwritten by now, so the recovered lines cannot
        // have been read back from it.
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral(">alpha\nbeta\n"));
        QCOMPARE(w->document().FullPathToFile(), path);
        // Yes confirms writing over the other program's text or, in the deleted row, creating the
        // file again. Without the question, recovery could silently destroy newer work.
        harness->Platform.ExpectMessage("File Changed", Yes);
        w->mnuSave_Click();
        QVERIFY(harness->Platform.LastMessage().Text.contains(
            deleted ? "has been deleted or moved" : "has been changed by another program"));
        // This file came with bare line feeds, and they are kept, unlike the CR LF of a file that
        // had those.
        QCOMPARE(ReadBytes(path), QByteArray(">alpha\nbeta\n"));
    }

    void aDiscardedOfferRemovesTheRecordAndCancelKeepsIt() {
        Type("draft");
        Crash();
        Restart();
        // Cancel puts the decision off: the window stays empty and the record waits for the next
        // start. No, further down, is the answer that deletes it.
        ExpectOffer(Cancel);
        w->OfferLeftBehind();
        QVERIFY(w->txtClientArea->Text().isEmpty());
        QCOMPARE(Records().size(), 1);
        harness->Destroy();
        Restart();
        ExpectOffer(No);
        w->OfferLeftBehind();
        QVERIFY(w->txtClientArea->Text().isEmpty());
        QVERIFY(!w->document().IsModified());
        w->recoveryKeeper().Store()->WaitForDisk();
        QVERIFY(Records().isEmpty());
        harness->Destroy();
        Restart();
        w->OfferLeftBehind(); // nothing left to offer
    }

    void aDamagedRecordRecoversWhatItCanAndSaysSo() {
        Type("kept");
        // Flushing between the two pieces of typing puts them into separate batches. Cutting three
        // bytes off the end then spoils the second one, and "kept" can still be read from the
        // first.
        Settle();
        Type(" lost");
        Crash();
        QCOMPARE(Records().size(), 1);
        const QString file = RecordFolder() + QLatin1Char('/') + Records().first();
        QFile record(file);
        QVERIFY(record.resize(record.size() - 3)); // the last batch torn
        Restart();
        ExpectOffer(Yes);
        // The offer already says that the record is damaged; this second message comes after
        // recovery, to say that the text may be incomplete.
        harness->Platform.ExpectMessage(Recover, Ok);
        w->OfferLeftBehind();
        QCOMPARE(harness->Platform.Messages.size(), 2);
        QVERIFY(harness->Platform.Messages[0].Text.contains("damaged"));
        QVERIFY(harness->Platform.Messages[1].Text.contains("damaged"));
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("kept"));
        QVERIFY(w->document().IsModified());
    }

    void aRecordOfNothingReadableIsOfferedAndKeptUntilDiscarded() {
        QVERIFY(QDir().mkpath(RecordFolder()));
        QVERIFY(WriteBytes(RecordFolder() + "/00000000000000ab-0.tyr", "not a record at all"));
        QFile::setPermissions(RecordFolder() + "/00000000000000ab-0.tyr",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Restart();
        // Yes cannot bring back any text here, so the window stays empty and a message says so.
        // The record is kept in that case, because deleting it would throw away what might be its
        // last copy; answering No removes it.
        ExpectOffer(Yes);
        harness->Platform.ExpectMessage(Recover, Ok);
        w->OfferLeftBehind();
        QVERIFY(harness->Platform.Messages[0].Text.contains("damaged"));
        QVERIFY(w->txtClientArea->Text().isEmpty());
        QCOMPARE(Records().size(), 1);
        harness->Destroy();
        Restart();
        ExpectOffer(No);
        w->OfferLeftBehind();
        w->recoveryKeeper().Store()->WaitForDisk();
        QVERIFY(Records().isEmpty());
    }

    void aRunningEditorsRecordIsNotOfferedToAnother() {
        Type("mine");
        Settle();
        // A second editor on the same folder, in this process: each holds its own store.
        frmMainForm other(*harness->Store, harness->Platform);
        // Called by hand because this window is built directly and not by the harness.
        other.Form_Load();
        other.OfferLeftBehind();
        QVERIFY(harness->Platform.Messages.isEmpty());
        // Ending the first editor gives up its hold on the record. The second is still running and
        // is offered it when it looks again.
        Crash();
        ExpectOffer(Yes);
        other.OfferLeftBehind();
        QCOMPARE(other.txtClientArea->Text(), QStringLiteral("mine"));
    }

    void eachFurtherRecordRecoveredOpensInAnotherEditor() {
        Type("one");
        Crash();
        QTest::qWait(5); // a later last change, so this record is offered first
        Restart();
        // This editor was not told to look for left behind records, so "one" stays on disk and a
        // second record joins it.
        Type("two");
        Crash();
        Restart();
        QStringList started;
        // Stands in for launching a process: it notes the command line and reports success, so the
        // test can play the other editor itself.
        w->StartEditor = [&](const QString& commandLine) {
            started << commandLine;
            return true;
        };
        // Two records give two offers, the newest first. The first one accepted, "two", fills this
        // window, and the other is passed on by command line.
        ExpectOffer(Yes);
        ExpectOffer(Yes);
        w->OfferLeftBehind();
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("two"));
        QCOMPARE(started.size(), 1);
        const std::optional<QByteArray> id = RecordOfCommandLine(started.first());
        QVERIFY(id);
        // The other editor claims and opens that record without asking again.
        frmMainForm other(*harness->Store, harness->Platform);
        // Set before Form_Load, just as a newly started process has its command line from the
        // beginning.
        other.CommandLine = started.first();
        other.Form_Load();
        other.OfferLeftBehind();
        // Still the two offers made by the first editor, so the second one opened its record
        // without a question.
        QCOMPARE(harness->Platform.Messages.size(), 2);
        QCOMPARE(other.txtClientArea->Text(), QStringLiteral("one"));
        QVERIFY(other.document().IsModified());
    }

    void replaceAllIsRecordedAsItsPositionsNotTheText() {
        QString text;
        // The 20000 lines come to 428890 bytes, enough for the load to ask before opening the
        // file.
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("line %1 with a cat\n").arg(i);
        harness->Platform.ExpectMessage("Continue Opening", Yes);
        const QString path = harness->LoadFile("cats.txt", text.toUtf8());
        // Starts the record before measuring, so that the cost of its beginning does not count
        // against the replacement.
        Type("x");
        Settle();
        const qint64 before = w->recoveryKeeper().Record()->BytesWritten();
        QCOMPARE(w->searchSession().ReplaceAll("cat", "dog", CaseMode::MatchCase),
                 SearchSession::ReplaceResult::Replaced);
        Settle();
        const qint64 written = w->recoveryKeeper().Record()->BytesWritten() - before;
        // The limit is 5 bytes for each of the 20000 hits. Writing the whole text again would take
        // over 400000 bytes.
        QVERIFY2(written < 100000, qPrintable(QString::number(written)));
        Crash();
        Restart();
        ExpectOffer(Yes);
        w->OfferLeftBehind();
        QCOMPARE(w->txtClientArea->Text(), QString("x" + text).replace("cat", "dog"));
        QCOMPARE(w->document().FullPathToFile(), path);
    }

    void anUndoneOrRedoneReplaceAllIsRecordedCompactlyAndRecoveredExactly_data() {
        QTest::addColumn<CaseMode>("mode");
        QTest::addColumn<int>("undos");
        QTest::addColumn<int>("redos");
        // Ignoring case, the hits are in two cases: the undo puts back each one's own text.
        for (const CaseMode mode : {CaseMode::MatchCase, CaseMode::IgnoreCase}) {
            const char* name = mode == CaseMode::MatchCase ? "exact" : "ignoring case";
            QTest::addRow("%s, undone", name) << mode << 1 << 0;
            // The steps alternate and start with an undo, so two undos and one redo run as undo,
            // redo, undo.
            QTest::addRow("%s, undone and redone", name) << mode << 1 << 1;
            QTest::addRow("%s, undone, redone and undone", name) << mode << 2 << 1;
        }
    }
    void anUndoneOrRedoneReplaceAllIsRecordedCompactlyAndRecoveredExactly() {
        QFETCH(CaseMode, mode);
        QFETCH(int, undos);
        QFETCH(int, redos);
        constexpr int Hits = 20000;
        QString text;
        // Odd lines hold "cat" and even ones "CaT". Matching case therefore replaces 10000 hits,
        // and ignoring it all 20000.
        for (int i = 0; i < Hits; ++i)
            text += QStringLiteral("line %1 with a %2\n").arg(i).arg(i % 2 ? "cat" : "CaT");
        harness->Platform.ExpectMessage("Continue Opening", Yes);
        harness->LoadFile("cats.txt", text.toUtf8());
        Type("x");
        const QString typed = w->txtClientArea->Text();
        QCOMPARE(w->searchSession().ReplaceAll("cat", "dog", mode),
                 SearchSession::ReplaceResult::Replaced);
        const QString replaced = w->txtClientArea->Text();
        Settle();
        // Each undo or redo is written as the positions and the texts, not as the text.
        const qint64 mostPerStep = Hits * (mode == CaseMode::MatchCase ? 4 : 8);
        for (int step = 0; step < undos + redos; ++step) {
            const qint64 before = w->recoveryKeeper().Record()->BytesWritten();
            if (step % 2 == 0)
                w->txtClientArea->Undo();
            else
                w->txtClientArea->Redo();
            // Even steps must give the text from before the replacement, in which each hit has its
            // own capitals again, and odd steps the replaced text.
            QCOMPARE(w->txtClientArea->Text(), step % 2 == 0 ? typed : replaced);
            Settle();
            const qint64 written = w->recoveryKeeper().Record()->BytesWritten() - before;
            // The limit is 80000 bytes when matching case and 160000 otherwise, which is 8 bytes
            // for each hit in both modes. Requiring more than zero catches a step that was not
            // recorded at all.
            QVERIFY2(written > 0 && written < mostPerStep,
                     qPrintable(QStringLiteral("step %1: %2 bytes").arg(step).arg(written)));
        }
        const QString shown = w->txtClientArea->Text();
        Crash();
        Restart();
        ExpectOffer(Yes);
        w->OfferLeftBehind();
        QCOMPARE(w->txtClientArea->Text(), shown);
    }

    void aDeletionOfEverythingUndoneAndRedoneIsRecoveredExactly_data() {
        QTest::addColumn<int>("steps");     // undo, redo, undo, ... in turn
        QTest::addColumn<bool>("settling"); // a flush after each step, or one after them all
        // When flushed after each step, the record receives every change by itself. Otherwise the
        // steps and the final typing reach it together, in the flush that Crash makes.
        for (const bool settling : {true, false}) {
            const char* how = settling ? "each written" : "in quick succession";
            QTest::addRow("undone, %s", how) << 1 << settling;
            QTest::addRow("undone and redone, %s", how) << 2 << settling;
            QTest::addRow("undone, redone and undone, %s", how) << 3 << settling;
        }
    }
    // Undo puts the text back by the nodes the history kept, which the buffer then edits: the
    // record must take the text it writes from the buffer's pieces, not from those nodes.
    void aDeletionOfEverythingUndoneAndRedoneIsRecoveredExactly() {
        QFETCH(int, steps);
        QFETCH(bool, settling);
        QString text;
        // The last letter takes two bytes in UTF-8 but one character in a QString, so a mix-up of
        // byte and character positions would spoil the recovered text.
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("line %1 of the text \u00e9\n").arg(i);
        harness->Platform.ExpectMessage("Continue Opening", Yes);
        harness->LoadFile("all.txt", text.toUtf8());
        Type("x");
        const QString typed = w->txtClientArea->Text();
        w->txtClientArea->SetSelection(0, typed.size());
        QTest::keyClick(w->txtClientArea, Qt::Key_Delete);
        QCOMPARE(w->txtClientArea->Text(), QString());
        // The deletion is flushed before the steps in both kinds of rows, so an undo starts from a
        // record of an empty document.
        Settle();
        for (int step = 0; step < steps; ++step) {
            if (step % 2 == 0)
                w->txtClientArea->Undo();
            else
                w->txtClientArea->Redo();
            QCOMPARE(w->txtClientArea->Text(), step % 2 == 0 ? typed : QString());
            if (settling)
                Settle();
        }
        // Edits after the last step change the nodes the undo put back in place.
        w->txtClientArea->SetSelection(3, 3);
        Type("y");
        // An odd number of steps ends on the full text, which grows by one. An even number ends on
        // empty text, where the caret cannot go to 3, and the "y" is all there is.
        QCOMPARE(w->txtClientArea->Text().size(), steps % 2 == 1 ? typed.size() + 1 : 1);
        const QString shown = w->txtClientArea->Text();
        Crash();
        Restart();
        ExpectOffer(Yes);
        w->OfferLeftBehind();
        QCOMPARE(w->txtClientArea->Text(), shown);
    }

    void anUnfinishedSaveIsOfferedBackAtStartupAndWhenItsFileOpens_data() {
        QTest::addColumn<bool>("atStartup");
        QTest::addColumn<int>("answer");
        QTest::newRow("startup, restored") << true << Yes;
        QTest::newRow("startup, kept as it is") << true << No;
        QTest::newRow("opening, restored") << false << Yes;
    }
    void anUnfinishedSaveIsOfferedBackAtStartupAndWhenItsFileOpens() {
        QFETCH(bool, atStartup);
        QFETCH(int, answer);
        const QByteArray old(5000, 'O');
        const QString path = harness->WriteFile("linked.txt", old);
        // Two names: the save rewrites it in place behind a copy of its old bytes.
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(path + ".link").constData()) == 0);
        QProcess save;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The helper process must use the harness's cache folder, because the window looks there
        // for the copy of the old bytes.
        environment.insert("XDG_CACHE_HOME", harness->CacheFolder());
        environment.insert("TYLORAN_KILL_AT", "PieceWritten:2");
        // The save is asked for 5000 bytes in pieces of 1000 and is stopped at the second piece,
        // so the file is left part way between old and new.
        environment.insert("TYLORAN_SAVE_BYTES", "5000");
        environment.insert("TYLORAN_PIECE_BYTES", "1000");
        save.setProcessEnvironment(environment);
        // The helper's path comes from the environment, so the test needs TYLORAN_SAVE_FILE to be
        // set by whatever runs it.
        save.start(qEnvironmentVariable("TYLORAN_SAVE_FILE"), {path, "-"});
        // A process that was killed counts as finished here; false would mean that it did not
        // start or is still running.
        QVERIFY(save.waitForFinished(60000));
        const QByteArray torn = ReadBytes(path);
        // Proves that the save was cut off after it had begun to change the file; otherwise there
        // would be nothing to restore.
        QVERIFY(torn != old);
        // The copy was made a moment ago, and an age of zero lets it be offered at once.
        w->LeftoverAgeSeconds = 0;
        harness->Platform.ExpectMessage("Unfinished Save", answer);
        if (atStartup) {
            w->OfferLeftBehind();
        } else {
            // Opening the damaged file raises the same question as startup does, and it has to be
            // settled before the text is read. The window then shows the restored bytes.
            harness->Platform.ExpectFileDialog(path);
            w->mnuOpen_Click();
        }
        QVERIFY(harness->Platform.Messages.first().Text.startsWith("Saving " + path));
        // Yes puts the old bytes back; No leaves the half-written file exactly as it was found.
        QCOMPARE(ReadBytes(path), answer == Yes ? old : torn);
        if (!atStartup)
            QCOMPARE(w->txtClientArea->Text(), QString::fromLatin1(old));
        // Either answer settles the matter, so the copy must be gone from the cache and the
        // question is not asked again.
        QVERIFY(QDir(harness->CacheFolder() + "/Tyloran").entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(tst_Recovery)
#include "tst_Recovery.moc"

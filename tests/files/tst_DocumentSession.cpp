/*
 * Runs the open, save, new and recent-file commands of a document session against a fake disk and
 * a scripted user, then compares what they leave in the text, the document, the settings and the
 * signals. A test puts its files on the fake disk and queues the answers to the dialogs and
 * messages it expects before it calls the session. The tests share one fixture pointer, rebuilt
 * before each test or data row, so no state carries over. An answer still queued at the end fails
 * the test, so a question that was never asked is noticed.
 */
#include "SessionFixture.h"
#include "files/Document.h"
#include "files/DocumentSession.h"
#include "files/LastFolder.h"
#include "files/RecentFiles.h"
#include "platform/BusyCursor.h"
#include "platform/MessageStyle.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {
// The two paths lie in different folders, so a test can tell from the remembered folder which file
// was chosen last.
const QString Path = QStringLiteral("/fake/doc.txt");
const QString OtherPath = QStringLiteral("/fake/sub/other.txt");
// The messages are repeated here in full and compared to the letter, so a change of wording in the
// session has to be made here too.
const QString SaveFileText = QStringLiteral(
    "The opened file has not been saved yet. Would you like to save it before opening new file?");
const QString LargeFileText = QStringLiteral(
    "The file you are trying to open is large enough. It may or not open correctly. The machine "
    "might seem to be not-responding during operation. Do you want to continue?");
const QString NotFoundText =
    QStringLiteral("File not found. Probably it has been moved from its original location");
const QString TooLargeText =
    QStringLiteral("Not enough memory available to open this file. Quit one or more applications "
                   "to increase available memory, or open a smaller file.");
const QString ReadOnlyText = QStringLiteral(
    "The currently opened file is read-only. Couldn't save. You may use Save As instead.");
const QString SavingTitle = QStringLiteral("Error Saving File");

// Fills the lowest-numbered marker first, so the number must be given before the description: 61
// and "Disk full" yield "An error occured. Number: 61, Description: Disk full."
QString ErrorText(int number, const char* description) {
    return QStringLiteral("An error occured. Number: %1, Description: %2.")
        .arg(number)
        .arg(QString::fromLatin1(description));
}

// A command that asks the save-changes question first; whether it went on.
using Command = bool (*)(DocumentSession& session);
bool New(DocumentSession& s) {
    return s.New();
}
// A result that holds a value counts as going on, even when the load then failed or was declined.
// Being stopped at the save-changes question gives an empty optional.
bool Open(DocumentSession& s) {
    return s.Open().has_value();
}
// Slot 0 must already name a file, so the test that uses this adds OtherPath to the recent files
// before anything else.
bool OpenRecent(DocumentSession& s) {
    return s.OpenRecent(0).has_value();
}
// LoadDocument asks the save-changes question itself, so it can be stopped like the commands that
// end up calling it.
bool Load(DocumentSession& s) {
    return s.LoadDocument(OtherPath, QStringLiteral("other.txt")).has_value();
}
} // namespace

// QFETCH takes the function pointer out of a test column by its meta-type, so the type has to be
// declared, and at global scope, outside the namespace that holds the alias.
Q_DECLARE_METATYPE(Command)

// The file commands without a window: the document, its file system and the recent files as
// the session leaves them, and the questions and messages it shows.
class tst_DocumentSession : public QObject {
    Q_OBJECT
    using Fixture = SessionFixture;
    // Owns the whole surroundings of one test: session, document, text, disk, platform script,
    // settings and signal spies.
    std::unique_ptr<Fixture> f;

    // Reads the entry from the settings store instead of asking the session, so it checks what was
    // really kept. A slot without an entry compares equal to an empty string.
    QString Slot(int i) const {
        return f->store.ReadSetting(Settings::Application, Settings::MRUFiles, Settings::MRUKey(i));
    }
    // Loads Path from the given bytes and then replaces the text with the edited one. The signal
    // counts start from zero afterwards, which is why tests can expect 0 titles although a load
    // has just taken place.
    void LoadEdited(const QByteArray& bytes, const QString& edited) {
        f->LoadEdited(Path, bytes, edited);
    }
    // Shared check that a command which stopped or failed left text, path and modified mark alone
    // and announced no title. Call it only where the document was modified beforehand and no save
    // or load has succeeded since. A failing QCOMPARE returns from this helper only; the test is
    // marked failed but runs on.
    void CheckUnchanged(const QString& text, const QString& path) {
        QCOMPARE(f->text.Text, text);
        QCOMPARE(f->document.FullPathToFile(), path);
        QVERIFY(f->document.IsModified());
        QCOMPARE(f->titled.count(), 0);
    }

private Q_SLOTS:
    // QTest calls this before each test function and before each row of a data-driven one.
    void init() { f = std::make_unique<Fixture>(); }
    // Checks the script before the fixture goes away, because the platform that holds it is part
    // of the fixture.
    void cleanup() {
        QVERIFY2(f->platform.ScriptDone(), "a scripted answer was not used");
        f.reset();
    }

    void aLoadBindsTheDocumentAndReportsItsTitle() {
        f->disk.PutFile(Path, "abc\r\ndef");
        bool busyAsWorkBegan = false;
        // The cursor is sampled inside the signal because it is busy only during the work: by the
        // time LoadDocument returns it has been restored, which is checked further down.
        connect(&f->session, &DocumentSession::WorkBegins, this,
                [&] { busyAsWorkBegan = BusyCursor::Active(); });
        const std::optional<LoadResult> result =
            f->session.LoadDocument(Path, QStringLiteral("doc.txt"));
        QVERIFY(result);
        QCOMPARE(result->What, LoadResult::Loaded);
        // The text is held with plain \n line ends whatever the file uses, so the \r of
        // "abc\r\ndef" is gone.
        QCOMPARE(f->text.Text, QStringLiteral("abc\ndef"));
        QCOMPARE(f->document.FullPathToFile(), Path);
        QVERIFY(!f->document.IsModified());
        QCOMPARE(f->titled.count(), 1);
        QCOMPARE(f->titled.first().first().toString(), QStringLiteral("doc.txt"));
        QCOMPARE(Slot(0), Path);
        QCOMPARE(f->historyChanged.count(), 1);
        QCOMPARE(f->workBegun.count(), 1);
        QVERIFY(busyAsWorkBegan);
        QVERIFY(!BusyCursor::Active());
        QVERIFY(f->platform.Messages.isEmpty());
    }

    // QTest pairs this with the test of the same name without _data, so the two must be renamed
    // together. The rows sit on both sides of the limit: 150000 bytes open without a question,
    // 150001 bytes ask.
    void aFileLongerThan150000BytesAsksFirst_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("asks");
        QTest::newRow("150000") << 150000 << false;
        QTest::newRow("150001") << 150001 << true;
    }
    void aFileLongerThan150000BytesAsksFirst() {
        QFETCH(int, size);
        QFETCH(bool, asks);
        f->disk.PutFile(Path, QByteArray(size, 'x'));
        if (asks)
            f->platform.ExpectMessage(QStringLiteral("Continue Opening"), Answer::Yes);
        QCOMPARE(f->session.LoadDocument(Path, QStringLiteral("doc.txt"))->What,
                 LoadResult::Loaded);
        // One 'x' is one byte and one character, so the text length shows that the whole file was
        // taken in, asked about or not.
        QCOMPARE(f->text.Text.size(), size);
        QCOMPARE(f->platform.Messages.size(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(f->platform.LastMessage().Text, LargeFileText);
            QCOMPARE(f->platform.LastMessage().Style,
                     MessageStyle::YesNo | MessageStyle::Exclamation);
        }
    }

    // The save-changes question comes twice here: Open asks before it shows its dialog, and the
    // load that follows asks again, since answering No leaves the document modified. Only then
    // comes the question about the size, where No ends the load.
    void aDeclinedLargeFileLeavesTheDocumentButTheFolderIsRemembered() {
        LoadEdited("old\n", QStringLiteral("mine"));
        f->disk.PutFile(OtherPath, QByteArray(150001, 'x'));
        f->platform.ExpectMessage(QStringLiteral("Save File"), Answer::No);
        f->platform.ExpectFileDialog(OtherPath);
        f->platform.ExpectMessage(QStringLiteral("Save File"), Answer::No);
        f->platform.ExpectMessage(QStringLiteral("Continue Opening"), Answer::No);
        const std::optional<LoadResult> result = f->session.Open();
        // Declining is reported as a result of its own, unlike a cancelled dialog, which gives no
        // result at all.
        QVERIFY(result);
        QCOMPARE(result->What, LoadResult::Declined);
        CheckUnchanged(QStringLiteral("mine"), Path);
        QCOMPARE(f->workBegun.count(), 0);
        // The folder is remembered as soon as a file has been chosen, so it changes to /fake/sub
        // even though nothing was loaded from there.
        QCOMPARE(f->dialog.InitDir, QStringLiteral("/fake/sub"));
        QCOMPARE(f->lastFolder.Kept(), QStringLiteral("/fake/sub"));
    }

    void cancellingOpenChangesNothing() {
        LoadEdited("old\n", QStringLiteral("old\n"));
        // With the modified mark cleared, Open goes straight to its dialog and no save-changes
        // answer needs to be scripted.
        f->document.SetModified(false);
        f->platform.ExpectFileDialog(QString());
        QVERIFY(!f->session.Open());
        QCOMPARE(f->document.FullPathToFile(), Path);
        QCOMPARE(f->titled.count(), 0);
        QVERIFY(f->platform.Messages.isEmpty());
    }

    void aMissingFileIsToldAndLeavesTheRecentFilesOnlyFromItsSlot_data() {
        QTest::addColumn<bool>("fromSlot");
        QTest::newRow("from its recent-files slot") << true;
        QTest::newRow("by its path") << false;
    }
    // The slots hold other.txt, third.txt and doc.txt when the load starts. Opened from slot 0,
    // the missing file is dropped and the rest move up, giving third.txt, doc.txt and an empty
    // slot. Opened by its path, the same failure leaves all three in place and signals no change.
    void aMissingFileIsToldAndLeavesTheRecentFilesOnlyFromItsSlot() {
        QFETCH(bool, fromSlot);
        // These entries are added before LoadEdited so that they take slots 0 and 1 and the loaded
        // document comes third.
        f->session.AddToFileHistory(OtherPath);
        f->session.AddToFileHistory(QStringLiteral("/fake/third.txt"));
        LoadEdited("old\n", QStringLiteral("mine"));
        f->platform.ExpectMessage(QStringLiteral("Save File"), Answer::No);
        f->platform.ExpectMessage(QStringLiteral("File Open Error"), Answer::Ok);
        const std::optional<LoadResult> result =
            fromSlot ? f->session.OpenRecent(0)
                     : f->session.LoadDocument(OtherPath, QStringLiteral("other.txt"));
        QCOMPARE(result->What, LoadResult::Failed);
        QCOMPARE(result->Problem->Number, ErrorNumber::FileNotFound);
        QCOMPARE(f->platform.LastMessage().Text, NotFoundText);
        QCOMPARE(f->platform.LastMessage().Style, MessageStyle::OkOnly | MessageStyle::Exclamation);
        CheckUnchanged(QStringLiteral("mine"), Path);
        const QStringList slots = {Slot(0), Slot(1), Slot(2)};
        if (fromSlot) {
            QCOMPARE(slots, QStringList({QStringLiteral("/fake/third.txt"), Path, QString()}));
            QCOMPARE(f->historyChanged.count(), 1);
        } else {
            QCOMPARE(slots, QStringList({OtherPath, QStringLiteral("/fake/third.txt"), Path}));
            QCOMPARE(f->historyChanged.count(), 0);
        }
    }

    void aFailedReadIsToldOnlyWhenItIsNoFileOrNoMemory_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // Running out of memory gets its own message; the other two rows have an empty title,
        // which the test takes to mean that the failure is silent.
        QTest::newRow("no memory") << ENOMEM << "Out Of Memory" << TooLargeText;
        QTest::newRow("I/O error") << EIO << QString() << QString();
        QTest::newRow("access refused") << EACCES << QString() << QString();
    }
    void aFailedReadIsToldOnlyWhenItIsNoFileOrNoMemory() {
        QFETCH(int, error);
        QFETCH(QString, title);
        QFETCH(QString, message);
        LoadEdited("old\n", QStringLiteral("mine"));
        // The loaded document already holds slot 0, so this one lands in slot 1, the slot opened
        // below.
        f->session.AddToFileHistory(OtherPath);
        f->disk.PutFile(OtherPath, "other\n");
        f->disk.ReadError = error;
        f->platform.ExpectMessage(QStringLiteral("Save File"), Answer::No);
        if (!title.isEmpty())
            f->platform.ExpectMessage(title, Answer::Ok);
        QCOMPARE(f->session.OpenRecent(1)->What, LoadResult::Failed);
        // The save-changes question always accounts for one message; a second appears only if the
        // failure itself is told.
        QCOMPARE(f->platform.Messages.size(), title.isEmpty() ? 1 : 2);
        if (!title.isEmpty())
            QCOMPARE(f->platform.LastMessage().Text, message);
        CheckUnchanged(QStringLiteral("mine"), Path);
        // Unlike a file that was not found, one that exists but could not be read keeps its slot.
        QCOMPARE(Slot(1), OtherPath);
    }

    void aFileAlreadyListedIsNeitherAddedAgainNorMoved() {
        f->disk.PutFile(Path, "a\n");
        f->disk.PutFile(OtherPath, "b\n");
        f->session.AddToFileHistory(OtherPath);
        f->session.AddToFileHistory(Path);
        // Forgets the changes signalled by the two additions, so that the count below belongs to
        // the loads alone.
        f->historyChanged.clear();
        f->session.LoadDocument(Path, QStringLiteral("doc.txt"));
        f->session.LoadDocument(OtherPath, QStringLiteral("other.txt"));
        QCOMPARE(f->historyChanged.count(), 0);
        // The list is not ordered by last use: loading doc.txt and then other.txt leaves them in
        // the order in which they were first added.
        QCOMPARE(Slot(0), OtherPath);
        QCOMPARE(Slot(1), Path);
        QCOMPARE(f->titled.count(), 2);
    }

    // A document without a file name takes Save through the file dialog, then writes, binds the
    // document to the chosen path, lists it and remembers its folder.
    void saveOfAnUntitledDocumentAsksForTheFileAndBindsIt() {
        f->text.Text = QStringLiteral("a\nb");
        f->document.SetModified(true);
        f->platform.ExpectFileDialog(OtherPath);
        QCOMPARE(f->session.Save().What, SaveResult::Saved);
        // A document that was not loaded from a file is written with \r\n line ends, and a last
        // line without an end is given one: "a\nb" becomes "a\r\nb\r\n".
        QCOMPARE(f->disk.Bytes(OtherPath), QByteArray("a\r\nb\r\n"));
        QCOMPARE(f->document.FullPathToFile(), OtherPath);
        QCOMPARE(f->document.Title(), QStringLiteral("other.txt"));
        QVERIFY(!f->document.IsModified());
        QCOMPARE(f->titled.count(), 1);
        QCOMPARE(f->titled.first().first().toString(), QStringLiteral("other.txt"));
        QCOMPARE(Slot(0), OtherPath);
        QCOMPARE(f->lastFolder.Kept(), QStringLiteral("/fake/sub"));
        QCOMPARE(f->dialog.InitDir, QStringLiteral("/fake/sub"));
        QCOMPARE(f->platform.FileDialogs.size(), 1);
        QVERIFY(f->platform.FileDialogs.last().Save);
        // Save leaves the dialog without a title of its own; Save As, tested below, sets one.
        QCOMPARE(f->platform.FileDialogs.last().DialogTitle, QString());
        QCOMPARE(f->workBegun.count(), 1);
    }

    void saveOfABoundDocumentWritesWithoutADialog() {
        LoadEdited("old\n", QStringLiteral("new"));
        QCOMPARE(f->session.Save().What, SaveResult::Saved);
        // The file was loaded with \n line ends and is written back with them, so "new" becomes
        // "new\n" and not "new\r\n".
        QCOMPARE(f->disk.Bytes(Path), QByteArray("new\n"));
        QVERIFY(!f->document.IsModified());
        QVERIFY(f->platform.FileDialogs.isEmpty());
        QCOMPARE(f->titled.count(), 1);
        // Already listed: the recent files stay as they are.
        QCOMPARE(f->historyChanged.count(), 0);
    }

    void cancellingTheSaveDialogChangesNothing() {
        f->text.Text = QStringLiteral("text");
        f->document.SetModified(true);
        f->platform.ExpectFileDialog(QString());
        QCOMPARE(f->session.Save().What, SaveResult::Cancelled);
        QVERIFY(!f->document.HasFileName());
        QVERIFY(f->document.IsModified());
        QVERIFY(f->platform.Messages.isEmpty());
        // No commit means that nothing reached the disk, and the folder checked below is
        // remembered only once a file has been chosen.
        QCOMPARE(f->disk.Commits, 0);
        QCOMPARE(f->titled.count(), 0);
        QCOMPARE(f->lastFolder.Kept(), QString());
    }

    void saveRefusesAReadOnlyFile_data() {
        QTest::addColumn<bool>("bound");
        QTest::newRow("bound to it") << true;
        QTest::newRow("untitled, then named it") << false;
    }
    // The refusal must be the same whether the document came from the read-only file or the user
    // picked that file in the dialog.
    void saveRefusesAReadOnlyFile() {
        QFETCH(bool, bound);
        if (bound) {
            LoadEdited("old\n", QStringLiteral("new"));
        } else {
            f->disk.PutFile(Path, "old\n");
            f->text.Text = QStringLiteral("new");
            f->document.SetModified(true);
            f->platform.ExpectFileDialog(Path);
        }
        // Done after LoadEdited, so the session has to look at the file when it saves and cannot
        // rely on what it saw while loading.
        f->disk.MakeReadOnly(Path);
        f->platform.ExpectMessage(SavingTitle, Answer::Ok);
        QCOMPARE(f->session.Save().What, SaveResult::Refused);
        QCOMPARE(f->platform.LastMessage().Text, ReadOnlyText);
        QCOMPARE(f->platform.LastMessage().Style, MessageStyle::OkOnly | MessageStyle::Exclamation);
        QCOMPARE(f->disk.Bytes(Path), QByteArray("old\n"));
        // An untitled document is bound to the name it was given, without a title shown.
        CheckUnchanged(QStringLiteral("new"), Path);
    }

    void saveAsWritesTheChosenFileUnderItsOwnDialogTitle() {
        LoadEdited("text\n", QStringLiteral("text\n"));
        // The dialog object is shared by the commands, so Save As must put back the title it found
        // there, both after a save and after a cancelled dialog.
        f->dialog.DialogTitle = QStringLiteral("Kept");
        f->platform.ExpectFileDialog(OtherPath);
        QCOMPARE(f->session.SaveAs().What, SaveResult::Saved);
        QCOMPARE(f->platform.FileDialogs.last().DialogTitle, QStringLiteral("Save As"));
        QCOMPARE(f->dialog.DialogTitle, QStringLiteral("Kept"));
        QCOMPARE(f->disk.Bytes(OtherPath), QByteArray("text\n"));
        // Save As writes a second file and leaves the first one as it was; only the document's
        // binding moves to the new path.
        QCOMPARE(f->disk.Bytes(Path), QByteArray("text\n"));
        QCOMPARE(f->document.FullPathToFile(), OtherPath);
        QCOMPARE(f->titled.first().first().toString(), QStringLiteral("other.txt"));
        QCOMPARE(Slot(1), OtherPath);
        QCOMPARE(f->lastFolder.Kept(), QStringLiteral("/fake/sub"));
        // Cancelled, it changes nothing.
        f->platform.ExpectFileDialog(QString());
        QCOMPARE(f->session.SaveAs().What, SaveResult::Cancelled);
        QCOMPARE(f->dialog.DialogTitle, QStringLiteral("Kept"));
        // The one title counted is from the successful Save As; the cancelled one adds none.
        QCOMPARE(f->titled.count(), 1);
    }

    // The faults strike at different stages: opening the file for writing, writing to it, and
    // committing it. ENOENT is told as a missing path, because a save creates the file itself and
    // only its folder can be absent. Inside each lambda, f is the fake disk and hides the fixture
    // member of that name.
    void everySaveFailureIsToldAndLeavesTheDocument_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("disk full") << Fault([](FakeFileSystem& f) { f.WriteFailsAfter = 0; })
                                   << ErrorText(61, "Disk full");
        QTest::newRow("folder refuses the file")
            << Fault([](FakeFileSystem& f) { f.OpenError = EACCES; })
            << ErrorText(75, "Path/File access error");
        QTest::newRow("folder gone") << Fault([](FakeFileSystem& f) { f.OpenError = ENOENT; })
                                     << ErrorText(76, "Path not found");
        QTest::newRow("commit fails") << Fault([](FakeFileSystem& f) { f.CommitError = EIO; })
                                      << ErrorText(57, "Device I/O error");
    }
    void everySaveFailureIsToldAndLeavesTheDocument() {
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        LoadEdited("old\n", QStringLiteral("new"));
        // A fault is spent by the save it hits, so it is set again before Save As below.
        fault(f->disk);
        f->platform.ExpectMessage(SavingTitle, Answer::Ok);
        const SaveResult result = f->session.Save();
        QCOMPARE(result.What, SaveResult::Failed);
        QCOMPARE(f->platform.LastMessage().Text, message);
        QCOMPARE(f->platform.LastMessage().Style, MessageStyle::OkOnly | MessageStyle::Exclamation);
        // A failed save must not cost the user the earlier contents, at whatever stage it fails.
        QCOMPARE(f->disk.Bytes(Path), QByteArray("old\n"));
        CheckUnchanged(QStringLiteral("new"), Path);
        // The same failure in Save As is told too.
        fault(f->disk);
        f->platform.ExpectFileDialog(OtherPath);
        f->platform.ExpectMessage(SavingTitle, Answer::Ok);
        QCOMPARE(f->session.SaveAs().What, SaveResult::Failed);
        QCOMPARE(f->platform.LastMessage().Text, message);
        // After the failed Save As the document is still bound to Path and not to the file picked
        // in the dialog.
        CheckUnchanged(QStringLiteral("new"), Path);
    }

    void anotherProgramsChangeIsAskedAbout_data() {
        QTest::addColumn<bool>("gone");
        QTest::addColumn<int>("answer");
        QTest::newRow("changed, kept") << false << int(Answer::No);
        QTest::newRow("changed, overwritten") << false << int(Answer::Yes);
        QTest::newRow("deleted, kept deleted") << true << int(Answer::No);
        QTest::newRow("deleted, saved again") << true << int(Answer::Yes);
    }
    // The file is changed or removed after the load, so that Save finds it different from what was
    // loaded and asks before writing.
    void anotherProgramsChangeIsAskedAbout() {
        QFETCH(bool, gone);
        QFETCH(int, answer);
        LoadEdited("old\n", QStringLiteral("mine"));
        if (gone)
            f->disk.RemoveFile(Path);
        else
            f->disk.PutFile(Path, "theirs\n");
        f->platform.ExpectMessage(QStringLiteral("File Changed"), answer);
        const SaveResult result = f->session.Save();
        QCOMPARE(f->platform.LastMessage().Text,
                 gone ? QStringLiteral("doc.txt has been deleted or moved by another program since "
                                       "it was opened. Do you want to save it again?")
                      : QStringLiteral("doc.txt has been changed by another program since it was "
                                       "opened. Do you want to overwrite it?"));
        // The second button is the default, so pressing Enter without reading answers No and
        // leaves the other program's work alone.
        QCOMPARE(f->platform.LastMessage().Style,
                 MessageStyle::YesNo | MessageStyle::Exclamation | MessageStyle::DefaultButton2);
        if (answer == Answer::Yes) {
            QCOMPARE(result.What, SaveResult::Saved);
            QCOMPARE(f->disk.Bytes(Path), QByteArray("mine\n"));
        } else {
            // Saying No is reported like a cancelled dialog, which also keeps a command that
            // wanted to save first from going on.
            QCOMPARE(result.What, SaveResult::Cancelled);
            QCOMPARE(f->disk.Exists(Path), !gone);
            if (!gone)
                QCOMPARE(f->disk.Bytes(Path), QByteArray("theirs\n"));
            CheckUnchanged(QStringLiteral("mine"), Path);
        }
    }

    void anUnchangedOrEmptyDocumentAsksNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("modified");
        QTest::newRow("unmodified") << "text" << false;
        QTest::newRow("modified but empty") << "" << true;
    }
    // PromptSaveChanges returns true when the command may go on. A modified document whose text is
    // empty counts as having nothing to save.
    void anUnchangedOrEmptyDocumentAsksNothing() {
        QFETCH(QString, text);
        QFETCH(bool, modified);
        f->text.Text = text;
        f->document.SetModified(modified);
        QVERIFY(f->session.PromptSaveChanges());
        QVERIFY(f->platform.Messages.isEmpty());
    }

    void theSaveChangesQuestionSavesOnYesOnly_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes saves first") << int(Answer::Yes);
        QTest::newRow("no does not save") << int(Answer::No);
    }
    // Both answers let New go on; they differ only in whether Path is written before the text is
    // cleared.
    void theSaveChangesQuestionSavesOnYesOnly() {
        QFETCH(int, answer);
        LoadEdited("old\n", QStringLiteral("edited"));
        f->platform.ExpectMessage(QStringLiteral("Save File"), answer);
        QVERIFY(f->session.New());
        QCOMPARE(f->platform.LastMessage().Text, SaveFileText);
        QCOMPARE(f->platform.LastMessage().Style, MessageStyle::YesNo | MessageStyle::Question);
        QCOMPARE(f->disk.Bytes(Path),
                 answer == Answer::Yes ? QByteArray("edited\n") : QByteArray("old\n"));
        // New leaves an empty, untitled document in the default format.
        QCOMPARE(f->text.Text, QString());
        QVERIFY(!f->document.HasFileName());
        QVERIFY(!f->document.IsModified());
        // The loaded file used \n, so the \r\n in the bytes saved below shows that New dropped its
        // format. The accented letter shows that the default encoding is UTF-8, where it takes the
        // two bytes c3 a9.
        f->text.Text = QString::fromUtf16(u"caf\u00e9\nau lait");
        f->platform.ExpectFileDialog(OtherPath);
        QCOMPARE(f->session.Save().What, SaveResult::Saved);
        QCOMPARE(f->disk.Bytes(OtherPath), QByteArray("caf\xc3\xa9\r\nau lait\r\n"));
    }

    // Crosses four commands with three ways for a save to come to nothing, twelve rows in all.
    // Each must stop its command, or the unsaved text would be lost.
    void yesWhoseSaveDidNotHappenStopsTheCommand_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("why");
        const std::pair<const char*, Command> commands[] = {
            {"New", New}, {"Open", Open}, {"recent file", OpenRecent}, {"load", Load}};
        for (const auto& [name, command] : commands) {
            QTest::addRow("%s, name cancelled", name) << command << "cancelled";
            QTest::addRow("%s, read-only", name) << command << "read-only";
            QTest::addRow("%s, write failed", name) << command << "failed";
        }
    }
    void yesWhoseSaveDidNotHappenStopsTheCommand() {
        QFETCH(Command, command);
        QFETCH(QString, why);
        // The target exists and is listed, so the recent-file and load commands could succeed; if
        // they return nothing, it is the save that stopped them.
        f->disk.PutFile(OtherPath, "other\n");
        f->session.AddToFileHistory(OtherPath);
        // Stays empty for the untitled document, and so tells the checks below which path to
        // expect, whether an error message follows and whether a dialog was shown.
        QString bound;
        if (why == QStringLiteral("cancelled")) {
            f->text.Text = QStringLiteral("unsaved");
            f->document.SetModified(true);
            f->platform.ExpectFileDialog(QString());
        } else {
            LoadEdited("old\n", QStringLiteral("unsaved"));
            bound = Path;
            if (why == QStringLiteral("read-only"))
                f->disk.MakeReadOnly(Path);
            else
                f->disk.OpenError = EACCES;
        }
        f->platform.ExpectMessage(QStringLiteral("Save File"), Answer::Yes);
        if (!bound.isEmpty())
            f->platform.ExpectMessage(SavingTitle, Answer::Ok);
        QVERIFY(!command(f->session));
        CheckUnchanged(QStringLiteral("unsaved"), bound);
        // Open stopped before its dialog; only an untitled document's save asked for a name.
        QCOMPARE(f->platform.FileDialogs.size(), bound.isEmpty() ? 1 : 0);
    }

    // A remembered folder wins over the program's folder, which serves only while none is kept.
    void theDialogsStartInTheLastFolderOrTheProgramsFolder() {
        f->session.SetInitialFolder();
        QCOMPARE(f->dialog.InitDir, f->platform.ProgramFolderPath);
        f->session.RememberFolder(QStringLiteral("/home/ann/notes"));
        QCOMPARE(f->dialog.InitDir, QStringLiteral("/home/ann/notes"));
        // Emptied so that the next call has to bring the folder back from where it was kept, and
        // not merely leave it standing.
        f->dialog.InitDir.clear();
        f->session.SetInitialFolder();
        QCOMPARE(f->dialog.InitDir, QStringLiteral("/home/ann/notes"));
        f->lastFolder.Forget();
        f->session.SetInitialFolder();
        QCOMPARE(f->dialog.InitDir, f->platform.ProgramFolderPath);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the output of moc has to be included after
// it.
QTEST_MAIN(tst_DocumentSession)
#include "tst_DocumentSession.moc"

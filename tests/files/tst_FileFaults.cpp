/*
 * Injects disk faults into loading and saving and checks both the error number and what is left on
 * disk. Some tests call LoadDocumentFile and SaveDocumentFile directly and read the number from
 * the thrown Failure; others go through the menus of a main window and check the message shown and
 * the state of the document. Both kinds work on one fake file system, made anew for each test or
 * data row, whose fields are set just before the call they are meant to hit. The window exists
 * only in tests that call LoadInWindow.
 */
#include "FakeFileSystem.h"
#include "MainWindowHarness.h"
#include "app/ClientTextArea.h"
#include "files/DocumentStorage.h"
#include "platform/Failure.h"
#include "platform/MessageStyle.h"
#include "settings/SettingsKeys.h"

#include <QAction>
#include <QTest>

#include <cerrno>
#include <functional>

namespace {
const QString Path = QStringLiteral("/fake/doc.txt");
// In this format each letter n is written as one byte, so the byte positions of the write faults
// can be read as positions in the text.
const DocumentFormat LfUtf8{TextEncoding::Utf8, false, LineBreak::Lf};

// The number of the Failure the call throws; 0 when it throws none.
int FailureNumberOf(const std::function<void()>& call) {
    // Only a Failure is turned into a number; any other exception passes through and is reported
    // by QTest as an error of the test.
    try {
        call();
    } catch (const Failure& failure) {
        return failure.Number;
    }
    return 0;
}
} // namespace

// Faults met while loading and saving, injected through the file system the code is given.
class tst_FileFaults : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeFileSystem> files;
    // Declared after the fake so that it is destroyed first: the harness holds a plain pointer to
    // the fake.
    std::unique_ptr<MainWindowHarness> harness;
    // Set by LoadInWindow only, so a test must call that before it uses the window.
    frmMainForm* w = nullptr;

    // A window that loads and saves through the fake, with Path loaded into it.
    void LoadInWindow(const QByteArray& bytes) {
        // The fake is handed over before Create builds the window, and the file is put on it
        // before the window is told to load.
        harness = std::make_unique<MainWindowHarness>();
        harness->Files = files.get();
        w = &harness->Create();
        files->PutFile(Path, bytes);
        w->LoadDocument(Path, QStringLiteral("doc.txt"));
        QCOMPARE(w->document().FullPathToFile(), Path);
    }

private Q_SLOTS:
    void init() { files = std::make_unique<FakeFileSystem>(); }
    // Tests that call the storage functions directly have no harness, hence the check for null.
    // The harness goes before the fake it points to.
    void cleanup() {
        if (harness)
            QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        harness.reset();
        files.reset();
    }

    // On reading, a missing file and a missing folder get the same number; saving tells a missing
    // folder by a different one.
    void aReadFailureHasItsNumber_data() {
        QTest::addColumn<int>("osError");
        QTest::addColumn<int>("number");
        QTest::newRow("I/O error") << EIO << ErrorNumber::DeviceIO;
        QTest::newRow("no permission") << EACCES << ErrorNumber::PathFileAccess;
        QTest::newRow("gone") << ENOENT << ErrorNumber::FileNotFound;
        QTest::newRow("folder gone") << ENOTDIR << ErrorNumber::FileNotFound;
        QTest::newRow("no memory") << ENOMEM << ErrorNumber::OutOfMemory;
    }
    void aReadFailureHasItsNumber() {
        QFETCH(int, osError);
        QFETCH(int, number);
        files->PutFile(Path, "text\n");
        files->ReadError = osError;
        QCOMPARE(FailureNumberOf([&] { LoadDocumentFile(*files, Path); }), number);
        // The fault is spent by the first read, so the second load works without resetting
        // anything and shows that no trace of the failure stays behind.
        QCOMPARE(LoadDocumentFile(*files, Path).Text.Text(), QStringLiteral("text\n"));
    }

    // A read that fails after blocks were decoded, or after the decoding started again in
    // another encoding, fails the load; the next load reads the file whole again.
    void aReadFailingMidwayFailsTheLoad_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("failsAt");
        QTest::addColumn<int>("osError");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("rewinds"); // passes begun by the failing read
        const QByteArray ascii(20000, 'a');
        QByteArray late = ascii;
        // In UTF-8 the byte e9 opens a three-byte sequence and needs two continuation bytes; the
        // letter a that follows is none, so the decoder has to give up UTF-8 here.
        late[8000] = char(0xe9); // not UTF-8: read again as Windows-1252
        QTest::newRow("I/O error after some blocks") << ascii << qint64(10000) << EIO << 57 << 2;
        QTest::newRow("no memory after some blocks") << ascii << qint64(10000) << ENOMEM << 7 << 2;
        QTest::newRow("I/O error in the last block") << ascii << qint64(19999) << EIO << 57 << 2;
        // With blocks of 4096 bytes, position 8000 lies in the second block and 12000 in the
        // third. The decoder has therefore already started again when the error strikes, which
        // accounts for one pass more than in the plain rows.
        QTest::newRow("I/O error after starting again") << late << qint64(12000) << EIO << 57 << 3;
    }
    void aReadFailingMidwayFailsTheLoad() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, failsAt);
        QFETCH(int, osError);
        QFETCH(int, number);
        QFETCH(int, rewinds);
        files->PutFile(Path, bytes);
        files->BlockBytes = 4096;
        files->ReadError = osError;
        files->ReadErrorAt = failsAt;
        QCOMPARE(FailureNumberOf([&] { LoadDocumentFile(*files, Path); }), number);
        // Shows that the error was really met during the load and is now spent.
        QCOMPARE(files->ReadError, 0);
        QCOMPARE(files->Rewinds, rewinds);
        const LoadedDocument loaded = LoadDocumentFile(*files, Path);
        // Decoding all the bytes at once gives the reference: reading in blocks must yield the
        // same text and format wherever the block borders fall.
        const DecodedDocument whole = DecodeDocument(bytes);
        QCOMPARE(loaded.Text.Text(), whole.Text);
        QCOMPARE(loaded.Format, whole.Format);
    }

    // As a log another program writes to while it is opened.
    void aFileThatChangesWhileReadIsReadAgain_data() {
        // Each change uses up one read. One or two are made good by reading again; after a third
        // the load gives up with an I/O error, so a file that never settles cannot hold it
        // forever.
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("number"); // 0: loaded
        QTest::newRow("once") << 1 << 0;
        QTest::newRow("twice") << 2 << 0;
        QTest::newRow("at every read") << 3 << ErrorNumber::DeviceIO;
    }
    void aFileThatChangesWhileReadIsReadAgain() {
        QFETCH(int, changes);
        QFETCH(int, number);
        files->PutFile(Path, "log\n");
        files->GrowsWhileRead = changes;
        LoadedDocument loaded;
        QCOMPARE(FailureNumberOf([&] { loaded = LoadDocumentFile(*files, Path); }), number);
        QCOMPARE(files->GrowsWhileRead, 0);
        if (number == 0) {
            // The text and the identity are both those of the file as last read.
            QCOMPARE(loaded.Text.Text(), QString::fromLatin1(files->Bytes(Path)));
            QCOMPARE(loaded.Identity, files->StateOf(Path).Identity);
            // Each change appends one such line, so a load that saw two changes must contain two
            // of them.
            QCOMPARE(loaded.Text.Text().count(QStringLiteral("grown\n")), changes);
        }
    }

    void aFileThatVanishesAfterItsLengthIsNotFound() {
        files->PutFile(Path, "text\n");
        files->VanishAfterLength = true;
        // This call is what makes the file disappear: it still reports the 5 bytes of "text\n",
        // and the load after it finds nothing.
        QCOMPARE(files->FileLength(Path), 5);
        QCOMPARE(FailureNumberOf([&] { LoadDocumentFile(*files, Path); }),
                 ErrorNumber::FileNotFound);
    }

    void aLoadIdentifiesTheFileRead() {
        files->PutFile(Path, "text\n");
        const LoadedDocument loaded = LoadDocumentFile(*files, Path);
        QCOMPARE(loaded.Identity, files->StateOf(Path).Identity);
        // The same bytes are put again, yet the file must count as changed: the identity tells
        // that a file was rewritten, not whether its text differs.
        files->PutFile(Path, "text\n");
        QVERIFY(ChangedSince(loaded.Identity, files->StateOf(Path)));
    }

    void aWriteFailureLeavesTheOldFile_data() {
        QTest::addColumn<qint64>("failsAfter");
        QTest::addColumn<int>("osError");
        QTest::addColumn<int>("number");
        // The encoder hands out pieces of about a megabyte.
        QTest::newRow("disk full in the first piece") << qint64(10) << ENOSPC << 61;
        // The text is 3 << 20 letters, about three pieces. 1536 * 1024 bytes lies in the middle of
        // the second, so one whole piece has been written when the disk fills up.
        QTest::newRow("disk full after a piece") << qint64(1536 * 1024) << ENOSPC << 61;
        QTest::newRow("size limit") << qint64(2 << 20) << EFBIG << 61;
        QTest::newRow("quota") << qint64(0) << EDQUOT << 61;
        QTest::newRow("I/O error") << qint64(100000) << EIO << 57;
    }
    void aWriteFailureLeavesTheOldFile() {
        QFETCH(qint64, failsAfter);
        QFETCH(int, osError);
        QFETCH(int, number);
        files->PutFile(Path, "old\n");
        files->WriteFailsAfter = failsAfter;
        files->WriteError = osError;
        const QString text(3 << 20, QLatin1Char('n'));
        QCOMPARE(FailureNumberOf([&] { SaveDocumentFile(*files, Path, text, LfUtf8); }), number);
        QCOMPARE(files->Bytes(Path), QByteArray("old\n"));
        // The commit must not be reached once a write has failed, as it is the step that replaces
        // the old file.
        QCOMPARE(files->Commits, 0);
    }

    void aFailingCommitLeavesTheOldFile_data() {
        QTest::addColumn<int>("osError");
        QTest::addColumn<int>("number");
        QTest::newRow("flush meets an I/O error") << EIO << 57;
        QTest::newRow("flush finds the disk full") << ENOSPC << 61;
        QTest::newRow("rename refused") << EPERM << 75;
    }
    // Here all the bytes were written and only the last step fails; the old contents must still be
    // there.
    void aFailingCommitLeavesTheOldFile() {
        QFETCH(int, osError);
        QFETCH(int, number);
        files->PutFile(Path, "old\n");
        files->CommitError = osError;
        QCOMPARE(FailureNumberOf([&] { SaveDocumentFile(*files, Path, "new", LfUtf8); }), number);
        QCOMPARE(files->Bytes(Path), QByteArray("old\n"));
    }

    void aFolderThatRefusesTheFile_data() {
        QTest::addColumn<int>("osError");
        QTest::addColumn<int>("number");
        QTest::newRow("no permission") << EACCES << 75;
        QTest::newRow("read-only file system") << EROFS << 75;
        QTest::newRow("folder gone") << ENOENT << 76;
    }
    // Path does not exist beforehand, so the check at the end shows that a refused save leaves no
    // new file behind.
    void aFolderThatRefusesTheFile() {
        QFETCH(int, osError);
        QFETCH(int, number);
        files->OpenError = osError;
        QCOMPARE(FailureNumberOf([&] { SaveDocumentFile(*files, Path, "new", LfUtf8); }), number);
        QVERIFY(!files->Exists(Path));
    }

    void aSaveNamesTheFormatAndFileWritten() {
        const DocumentFormat latin{TextEncoding::Windows1252, false, LineBreak::CrLf};
        // Windows-1252 has no code for the character U+65E5, so the whole text is written as
        // UTF-8: the accented letter becomes c3 a9 instead of the single byte e9. The line break
        // asked for is kept. The returned format names what was really written.
        const SavedDocument saved =
            SaveDocumentFile(*files, Path, QString::fromUtf16(u"caf\u00e9 \u65e5"), latin);
        QCOMPARE(files->Bytes(Path), QByteArray("caf\xc3\xa9 \xe6\x97\xa5\r\n"));
        QCOMPARE(saved.Format.Encoding, TextEncoding::Utf8);
        QCOMPARE(saved.Identity, files->StateOf(Path).Identity);
    }

    void aSaveFailureIsToldAndTheDocumentStaysModified_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("disk full in the middle")
            << Fault([](FakeFileSystem& f) { f.WriteFailsAfter = 3; })
            << "An error occured. Number: 61, Description: Disk full.";
        QTest::newRow("commit fails")
            << Fault([](FakeFileSystem& f) { f.CommitError = EIO; })
            << "An error occured. Number: 57, Description: Device I/O error.";
        QTest::newRow("folder refuses")
            << Fault([](FakeFileSystem& f) { f.OpenError = EACCES; })
            << "An error occured. Number: 75, Description: Path/File access error.";
    }
    // The first save meets the fault and spends it, so the second one, with nothing reset, must
    // succeed without asking about a change by another program.
    void aSaveFailureIsToldAndTheDocumentStaysModified() {
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        LoadInWindow("old\n");
        w->txtClientArea->SetText(QStringLiteral("new text"));
        fault(*files);
        harness->Platform.ExpectMessage(QStringLiteral("Error Saving File"), Answer::Ok);
        w->mnuSave->trigger();
        QCOMPARE(harness->Platform.LastMessage().Text, message);
        QVERIFY(w->document().IsModified());
        QCOMPARE(files->Bytes(Path), QByteArray("old\n"));
        // The next save is not taken for another program's change.
        w->mnuSave->trigger();
        QCOMPARE(files->Bytes(Path), QByteArray("new text\n"));
        QVERIFY(!w->document().IsModified());
    }

    void aLoadFailureLeavesTheDocument_data() {
        QTest::addColumn<bool>("vanishes");
        QTest::newRow("I/O error, silently") << false;
        QTest::newRow("vanished, told") << true;
    }
    void aLoadFailureLeavesTheDocument() {
        QFETCH(bool, vanishes);
        LoadInWindow("old\n");
        w->txtClientArea->SetText(QStringLiteral("edited"));
        const QString other = QStringLiteral("/fake/other.txt");
        files->PutFile(other, "other\n");
        // Takes slot 1 behind the loaded document, which is the entry triggered below.
        w->AddToFileHistory(other);
        harness->Platform.ExpectMessage(QStringLiteral("Save File"), Answer::No);
        if (vanishes) {
            // Set only after the window has loaded Path, so that it is the other file that
            // vanishes.
            files->VanishAfterLength = true;
            harness->Platform.ExpectMessage(QStringLiteral("File Open Error"), Answer::Ok);
        } else {
            files->ReadError = EIO;
        }
        w->mnuFiles[1]->trigger();
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("edited"));
        QCOMPARE(w->document().FullPathToFile(), Path);
        QVERIFY(w->document().IsModified());
        // A file found gone leaves the recent files; one that failed to read stays.
        QCOMPARE(harness->Store->ReadSetting(Settings::Application, Settings::MRUFiles,
                                             Settings::MRUKey(1)),
                 vanishes ? QString() : other);
    }

    void anotherProgramsFileIsKeptWhenTheUserSaysNo() {
        LoadInWindow("old\n");
        w->txtClientArea->SetText(QStringLiteral("mine"));
        files->PutFile(Path, "theirs\n");
        harness->Platform.ExpectMessage(QStringLiteral("File Changed"), Answer::No);
        w->mnuSave->trigger();
        QCOMPARE(files->Bytes(Path), QByteArray("theirs\n"));
        // PutFile plays the other program and is not counted as a commit, so 0 means that the
        // window wrote nothing.
        QCOMPARE(files->Commits, 0);
        QVERIFY(w->document().IsModified());
    }
};

QTEST_MAIN(tst_FileFaults)
#include "tst_FileFaults.moc"

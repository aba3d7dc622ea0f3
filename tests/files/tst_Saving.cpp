/*
 * Drives the main window through its Save, Save As, New, Open and recent-file menu items, then
 * checks the bytes on disk, the state of the document and the messages shown. A test first scripts
 * the answers to the message boxes and file dialogs it expects, because they must be ready when
 * the menu item is triggered. The harness records what was shown, and the checks after the trigger
 * read that record. A fresh harness and window are made for each test, and cleanup fails a test
 * that leaves a scripted answer unused. The save failures are real ones, made with permissions,
 * folders, FIFOs and a file-size limit.
 */
#include "MainWindowHarness.h"
#include "app/ClientTextArea.h"
#include "platform/MessageStyle.h"
#include "settings/SettingsKeys.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The read-only refusal and the numbered errors share this title, so a test that must tell them
// apart compares the text of the last message.
const QString SavingTitle = QStringLiteral("Error Saving File");
const QString ReadOnlyText = QStringLiteral(
    "The currently opened file is read-only. Couldn't save. You may use Save As instead.");

// The number takes the %1 place and the description the %2 place: 61 and "Disk full" give "Number:
// 61, Description: Disk full." The result is compared with the whole message, so the wording must
// match character for character.
QString ErrorText(int number, const char* description) {
    return QStringLiteral("An error occured. Number: %1, Description: %2.")
        .arg(number)
        .arg(QString::fromLatin1(description));
}

// The given set replaces the old one, so the write permissions go by being left out and the mode
// becomes 0444. The file stays readable, which lets a test check afterwards that its bytes did not
// change.
void MakeReadOnly(const QString& path) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

// Puts something other than a file where the bound file was; false when it cannot.
using Replace = bool (*)(const QString& path);

// Fails while anything still has that name, so the caller must remove the file first.
bool PutFolder(const QString& path) {
    return QDir().mkdir(path);
}
// Like mkdir, mkfifo does not replace an existing entry, so the path must be free. It takes the
// name as native bytes, hence encodeName.
bool PutFifo(const QString& path) {
    return mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}
// Removes the folder that holds the path, with all its content, and not just the path: for
// sub/doc.txt the whole of sub goes. The document must therefore lie in a folder of its own, not
// directly in the harness's.
bool RemoveFolder(const QString& path) {
    return QFileInfo(path).dir().removeRecursively();
}

// The menu item of a command that asks to save the changes first.
using Command = QAction* (*)(const frmMainForm& window);

// Leaves the window with unsaved changes whose save, once the user says Yes, does not happen;
// gives the path the document is bound to, empty when it is untitled.
using FailSave = QString (*)(MainWindowHarness& harness);

// Answers Yes to the question and then gives the name dialog an empty path, which stands for
// cancelling it. No file is loaded, so the document stays untitled and the returned path is empty.
QString CancelTheName(MainWindowHarness& harness) {
    harness.Window->txtClientArea->SetText(QStringLiteral("unsaved"));
    harness.Platform.ExpectMessage(QStringLiteral("Save File"), Answer::Yes);
    harness.Platform.ExpectFileDialog(QString());
    return QString();
}
// Loads a good file, changes the text and only then spoils the path, so that loading succeeds and
// the later save fails. Two messages are scripted in the order they appear: the question, answered
// Yes, and the error that follows the failed save.
QString BindFailing(MainWindowHarness& harness, void (*spoil)(const QString& path)) {
    const QString bound = harness.LoadFile(QStringLiteral("doc.txt"), "old\n");
    harness.Window->txtClientArea->SetText(QStringLiteral("unsaved"));
    harness.Platform.ExpectMessage(QStringLiteral("Save File"), Answer::Yes);
    harness.Platform.ExpectMessage(SavingTitle, Answer::Ok);
    spoil(bound);
    return bound;
}
QString BindReadOnly(MainWindowHarness& harness) {
    return BindFailing(harness, MakeReadOnly);
}
// The file is removed before mkdir because a folder cannot be made under a name in use. The lambda
// captures nothing, so it converts to the plain function pointer that BindFailing takes.
QString BindFolder(MainWindowHarness& harness) {
    return BindFailing(harness, [](const QString& path) {
        QFile::remove(path);
        QDir().mkdir(path);
    });
}
} // namespace

// Test data travels in QVariant, so these function pointer types must be known to the meta-type
// system before addColumn and QFETCH use them. The macro specializes a Qt template and has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Replace)
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(FailSave)

class tst_Saving : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    // Set anew by init from what Create returns, and to be used only while the harness of the
    // current test exists.
    frmMainForm* w = nullptr;

    // Replaces the whole text and does not add to it: a second call discards what the first one
    // set.
    void Type(const QString& text) { w->txtClientArea->SetText(text); }
    // Hidden lets names that begin with a dot show up, and System lets FIFOs and other special
    // files do so, so a leftover temporary file is not missed. Folders are not listed.
    QStringList FolderEntries() const {
        return QDir(harness->Folder.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }

private Q_SLOTS:
    // Runs once, before the first init. aWriteCutShortLeavesTheOldFileWhole depends on it, since
    // the signal would otherwise terminate the whole test program.
    void initTestCase() {
        // As in the editor: a write past the file-size limit fails instead of ending the run.
        std::signal(SIGXFSZ, SIG_IGN);
    }
    // Runs before each row of a data-driven test too, so rows share no window, folder or script.
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
    }
    // The script is checked before the reset destroys it. A command that asked fewer questions
    // than expected thus fails here even if the test's own checks passed.
    void cleanup() {
        QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    // In a new document each line break is written as CR LF, and a final one is added only where
    // the text does not end with one. So "abc" and "abc\n" give the same five bytes, and the empty
    // text still gives two.
    void saveWritesTheTextWithOneFinalLineBreak_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("abc") << "abc" << QByteArray("\x61\x62\x63\x0d\x0a");
        QTest::newRow("empty") << "" << QByteArray("\x0d\x0a");
        QTest::newRow("ends with a break") << "abc\n" << QByteArray("\x61\x62\x63\x0d\x0a");
        QTest::newRow("lines") << "a\nb" << QByteArray("a\r\nb\r\n");
    }
    // The document has no name yet, so Save opens the file dialog. After it, the chosen path must
    // have reached the document, the title, the first recent-file entry and the remembered folder.
    void saveWritesTheTextWithOneFinalLineBreak() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        Type(text);
        const QString path = harness->PathOf(QStringLiteral("new.txt"));
        harness->Platform.ExpectFileDialog(path);
        w->mnuSave->trigger();
        QCOMPARE(ReadBytes(path), bytes);
        QVERIFY(w->document().HasFileName());
        QCOMPARE(w->document().FullPathToFile(), path);
        QVERIFY(!w->document().IsModified());
        QCOMPARE(w->windowTitle(), QStringLiteral("new.txt - Tyloran"));
        QCOMPARE(harness->Store->ReadSetting(Settings::Application, Settings::MRUFiles,
                                             Settings::MRUKey(0)),
                 path);
        QCOMPARE(harness->Store->ReadSetting(Settings::Application, Settings::FolderName,
                                             Settings::Folder),
                 harness->Folder.path());
        // Save opens its dialog without a title of its own, whereas Save As sets one.
        QCOMPARE(harness->Platform.FileDialogs.last().DialogTitle, QString());
    }

    // The final break is part of the text that was loaded, so saving must not add another. If each
    // save did, the five bytes would have grown by two every time, to eleven after three rounds.
    void aFileSavedUneditedKeepsItsLength() {
        const QString path = harness->LoadFile(QStringLiteral("abc.txt"), "abc\r\n");
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("abc\n"));
        for (int i = 0; i < 3; ++i)
            w->mnuSave->trigger();
        QCOMPARE(ReadBytes(path), QByteArray("abc\r\n"));
    }

    // The file was read with bare LF breaks, so it is written with them: "new" becomes "new\n" and
    // not the CR LF of a new document.
    void saveOnABoundDocumentWritesWithoutADialog() {
        const QString path = harness->LoadFile(QStringLiteral("notes.txt"), "old\n");
        Type(QStringLiteral("new"));
        w->mnuSave->trigger();
        QCOMPARE(ReadBytes(path), QByteArray("new\n"));
        QCOMPARE(w->windowTitle(), QStringLiteral("notes.txt - Tyloran"));
        QVERIFY(harness->Platform.FileDialogs.isEmpty());
        QVERIFY(!w->document().IsModified());
    }

    // An empty path from the dialog means that the user cancelled: no message appears and no file
    // is left, and the document stays untitled and modified.
    void cancellingSavesDialogChangesNothing() {
        Type(QStringLiteral("text"));
        harness->Platform.ExpectFileDialog(QString());
        w->mnuSave->trigger();
        QVERIFY(!w->document().HasFileName());
        QVERIFY(w->document().FullPathToFile().isEmpty());
        QVERIFY(w->document().IsModified());
        QVERIFY(harness->Platform.Messages.isEmpty());
        QVERIFY(FolderEntries().isEmpty());
        // The second round shows that the first cancel left no name behind, since Save must ask
        // again and bring the number of dialogs to two.
        harness->Platform.ExpectFileDialog(QString());
        w->mnuSave->trigger();
        QCOMPARE(harness->Platform.FileDialogs.size(), 2);
    }

    // The file turns read-only after it was loaded, so the refusal must come from its state at the
    // time of the save.
    void saveRefusesABoundReadOnlyFile() {
        const QString path = harness->LoadFile(QStringLiteral("ro.txt"), "old\n");
        MakeReadOnly(path);
        Type(QStringLiteral("new"));
        harness->Platform.ExpectMessage(SavingTitle, Answer::Ok);
        w->mnuSave->trigger();
        QCOMPARE(harness->Platform.LastMessage().Text, ReadOnlyText);
        QCOMPARE(harness->Platform.LastMessage().Style, 48);
        QVERIFY(w->document().IsModified());
        QCOMPARE(ReadBytes(path), QByteArray("old\n"));
    }

    // Here the document takes the chosen path before the save is refused, while the title keeps
    // saying Untitled. This differs from Save As, where a failed save leaves the old path in
    // place.
    void saveOfAnUntitledDocumentOntoAReadOnlyFileBindsItAndRefuses() {
        const QString path = harness->WriteFile(QStringLiteral("ro.txt"), "old\n");
        MakeReadOnly(path);
        Type(QStringLiteral("new"));
        harness->Platform.ExpectFileDialog(path);
        harness->Platform.ExpectMessage(SavingTitle, Answer::Ok);
        w->mnuSave->trigger();
        QCOMPARE(harness->Platform.LastMessage().Text, ReadOnlyText);
        QVERIFY(w->document().HasFileName());
        QCOMPARE(w->document().FullPathToFile(), path);
        QCOMPARE(w->windowTitle(), QStringLiteral("Untitled - Tyloran"));
        QCOMPARE(ReadBytes(path), QByteArray("old\n"));
    }

    // Save As meets the read-only file as a numbered error, not as the refusal text that Save
    // gives. The document stays bound to a.txt and stays modified.
    void saveAsOntoAReadOnlyFileFailsWithError75() {
        const QString bound = harness->LoadFile(QStringLiteral("a.txt"), "a\n");
        QDir().mkdir(harness->PathOf(QStringLiteral("sub")));
        const QString target = harness->WriteFile(QStringLiteral("sub/ro.txt"), "old\n");
        MakeReadOnly(target);
        Type(QStringLiteral("new"));
        harness->Platform.ExpectFileDialog(target);
        harness->Platform.ExpectMessage(SavingTitle, Answer::Ok);
        w->mnuSaveAs->trigger();
        QCOMPARE(harness->Platform.LastMessage().Text, ErrorText(75, "Path/File access error"));
        QCOMPARE(harness->Platform.LastMessage().Style, 48);
        QCOMPARE(ReadBytes(target), QByteArray("old\n"));
        QCOMPARE(w->document().FullPathToFile(), bound);
        QCOMPARE(w->windowTitle(), QStringLiteral("a.txt - Tyloran"));
        QVERIFY(w->document().IsModified());
        // The dialog's starting folder follows the chosen target even though the save failed. The
        // target lies in sub, apart from the bound file, so that the two folders can be told
        // apart.
        QCOMPARE(w->cdlMain.InitDir, harness->PathOf(QStringLiteral("sub")));
    }

    void saveAsBindsTheDocumentToTheNewFile() {
        const QString a = harness->LoadFile(QStringLiteral("a.txt"), "text\n");
        const QString b = harness->PathOf(QStringLiteral("b.txt"));
        harness->Platform.ExpectFileDialog(b);
        w->mnuSaveAs->trigger();
        QCOMPARE(ReadBytes(b), QByteArray("text\n"));
        QCOMPARE(w->windowTitle(), QStringLiteral("b.txt - Tyloran"));
        // Index 1 is the second item of the recent-file menu: its label counts from one and the
        // ampersand makes the digit its access key. The file loaded first keeps the place before
        // it.
        QCOMPARE(w->mnuFiles[1]->text(), QStringLiteral("&2 ") + b);
        QCOMPARE(harness->Platform.FileDialogs.last().DialogTitle, QStringLiteral("Save As"));
        // A plain Save after Save As has to go to b.txt, while a.txt keeps the text it was loaded
        // with.
        Type(QStringLiteral("changed"));
        w->mnuSave->trigger();
        QCOMPARE(ReadBytes(b), QByteArray("changed\n"));
        QCOMPARE(ReadBytes(a), QByteArray("text\n"));
    }

    void cancellingSaveAsRestoresTheDialogTitle() {
        // A title that is not empty is set first, so that restoring it can be told from merely
        // clearing it.
        w->cdlMain.DialogTitle = QStringLiteral("Kept");
        Type(QStringLiteral("x"));
        harness->Platform.ExpectFileDialog(QString());
        w->mnuSaveAs->trigger();
        // The record holds the title as it was when the dialog was shown, and the next check reads
        // what it is afterwards.
        QCOMPARE(harness->Platform.FileDialogs.last().DialogTitle, QStringLiteral("Save As"));
        QCOMPARE(w->cdlMain.DialogTitle, QStringLiteral("Kept"));
        QVERIFY(w->document().IsModified());
        QVERIFY(!w->document().HasFileName());
    }

    void everySaveFailureIsTold_data() {
        QTest::addColumn<Replace>("replace");
        QTest::addColumn<QString>("message");
        // The cast gives the cell the pointer type that the column declares. A bare function name
        // would be deduced as a function type.
        QTest::newRow("bound path is now a folder")
            << Replace(PutFolder) << ErrorText(75, "Path/File access error");
        QTest::newRow("bound path is now a FIFO")
            << Replace(PutFifo) << ErrorText(75, "Path/File access error");
        QTest::newRow("folder is gone") << Replace(RemoveFolder) << ErrorText(76, "Path not found");
    }
    void everySaveFailureIsTold() {
        QFETCH(Replace, replace);
        QFETCH(QString, message);
        // The document gets a folder of its own, because one of the rows deletes the folder around
        // it.
        QDir().mkdir(harness->PathOf(QStringLiteral("sub")));
        const QString path = harness->LoadFile(QStringLiteral("sub/doc.txt"), "old\n");
        // The name must be free before replace runs, since mkdir and mkfifo fail on an existing
        // entry.
        QFile::remove(path);
        QVERIFY(replace(path));
        // True for the folder and the FIFO, false where the parent folder is gone. A failed save
        // must leave this as it was: it may neither clear the obstacle away nor create the missing
        // path.
        const bool somethingThere = QFileInfo::exists(path);
        Type(QStringLiteral("new"));
        harness->Platform.ExpectMessage(SavingTitle, Answer::Ok);
        w->mnuSave->trigger();
        QCOMPARE(harness->Platform.LastMessage().Text, message);
        QVERIFY(w->document().IsModified());
        QCOMPARE(QFileInfo::exists(path), somethingThere);
        QVERIFY(!QFileInfo(path).isFile());
    }

    // The old 4000 bytes fit under the limit of 50000, but the new text of 100000 does not, so the
    // write stops about halfway. The old file must still be complete, which rules out writing over
    // it in place.
    void aWriteCutShortLeavesTheOldFileWhole() {
        const QByteArray old(4000, 'o');
        const QString path = harness->LoadFile(QStringLiteral("big.txt"), old);
        Type(QString(100000, QLatin1Char('n')));
        struct rlimit kept {};
        getrlimit(RLIMIT_FSIZE, &kept);
        // Starts as a copy so that the hard limit stays the same. Only the soft limit is lowered,
        // and a process may raise that again without privileges.
        struct rlimit small = kept;
        small.rlim_cur = 50000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        harness->Platform.ExpectMessage(SavingTitle, Answer::Ok);
        w->mnuSave->trigger();
        // The limit is put back before the first check, because a failed QCOMPARE leaves the
        // function at once and would let the small limit spoil the tests after it.
        setrlimit(RLIMIT_FSIZE, &kept);
        QCOMPARE(harness->Platform.LastMessage().Text, ErrorText(61, "Disk full"));
        QCOMPARE(ReadBytes(path), old);
        QVERIFY(w->document().IsModified());
        // Nothing half-written is left beside it.
        QCOMPARE(FolderEntries(), QStringList({QStringLiteral("big.txt")}));
    }

    // Saving through a link must write to the file it points to. The link stays a link, and the
    // target keeps its mode of 0640, which is read and write for the owner and read for the group.
    void saveKeepsPermissionsAndSymbolicLinks() {
        const QString target = harness->WriteFile(QStringLiteral("target.txt"), "old\n");
        QVERIFY(
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const QString link = harness->PathOf(QStringLiteral("link.txt"));
        QVERIFY(QFile::link(target, link));
        // The link already exists, so the document is loaded directly; LoadFile would be given
        // bytes to write.
        w->LoadDocument(link, QStringLiteral("link.txt"));
        Type(QStringLiteral("new"));
        w->mnuSave->trigger();
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(ReadBytes(target), QByteArray("new\n"));
        struct stat facts {};
        QCOMPARE(stat(QFile::encodeName(target).constData(), &facts), 0);
        // The mask drops the file type bits that st_mode also carries.
        QCOMPARE(facts.st_mode & 0777, mode_t(0640));
    }

    void saveKeepsTheOwnerWhenRunAsRoot() {
        if (geteuid() != 0)
            QSKIP("only root can give a file away");
        const QString path = harness->WriteFile(QStringLiteral("owned.txt"), "old\n");
        // The ids are plain numbers, and no account needs to have them. A file newly created by
        // root and put in place of the old one would have a different owner unless the save gives
        // it away again.
        QCOMPARE(chown(QFile::encodeName(path).constData(), 1234, 1234), 0);
        w->LoadDocument(path, QStringLiteral("owned.txt"));
        Type(QStringLiteral("new"));
        w->mnuSave->trigger();
        struct stat facts {};
        QCOMPARE(stat(QFile::encodeName(path).constData(), &facts), 0);
        QCOMPARE(facts.st_uid, uid_t(1234));
        QCOMPARE(facts.st_gid, gid_t(1234));
    }

    // Windows-1252 holds é as E9 and the euro sign as 80, so the first text keeps its single
    // bytes. It has no place for U+65E5, so the second text goes to UTF-8 as a whole, and é
    // becomes the two bytes C3 A9 as well.
    void saveKeepsTheEncodingWhileItCanHoldTheText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("still Windows-1252")
            << QString::fromUtf16(u"caf\u00e9 \u20ac") << QByteArray("caf\xe9 \x80\n");
        QTest::newRow("now UTF-8")
            << QString::fromUtf16(u"caf\u00e9 \u65e5") << QByteArray("caf\xc3\xa9 \xe6\x97\xa5\n");
    }
    void saveKeepsTheEncodingWhileItCanHoldTheText() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        // A lone E9 before a line break is not valid UTF-8, so these bytes cannot be read as that.
        const QString path = harness->LoadFile(QStringLiteral("latin.txt"), "caf\xe9\n");
        QCOMPARE(w->txtClientArea->Text(), QString::fromUtf16(u"caf\u00e9\n"));
        Type(typed);
        w->mnuSave->trigger();
        QCOMPARE(ReadBytes(path), bytes);
    }

    void aLargeDocumentThatOutgrewItsEncodingIsWrittenAnewInUtf8() {
        // Enough text that pieces reach the file before the character that does not fit.
        const QByteArray line("caf\xe9 au lait, s'il vous pla\xeet\r\n");
        QByteArray bytes;
        while (bytes.size() < 3 * 1024 * 1024)
            bytes += line;
        // Opening a file of this size asks for confirmation, and the answer must be scripted
        // before LoadFile.
        harness->Platform.ExpectMessage(QStringLiteral("Continue Opening"), Answer::Yes);
        const QString path = harness->LoadFile(QStringLiteral("big.txt"), bytes);
        QVERIFY(w->txtClientArea->Text().startsWith(QString::fromUtf16(u"caf\u00e9 au lait")));
        const qsizetype end = w->txtClientArea->Text().size();
        // An empty selection at the very end makes ReplaceSelection an insertion there, which puts
        // the one character that does not fit after all the text that does.
        w->txtClientArea->SetSelection(end, end);
        w->txtClientArea->ReplaceSelection(QString(QChar(0x65E5)));
        w->mnuSave->trigger();
        // Reading as Latin-1 serves here because é and î have the same byte values in it as in
        // Windows-1252. The added character stands after the last line break, so it gets a CR LF
        // of its own.
        const QByteArray expected =
            QString::fromLatin1(bytes).toUtf8() + QByteArray("\xe6\x97\xa5\r\n");
        QVERIFY(ReadBytes(path) == expected);
        // From then on the document is UTF-8, though Windows-1252 could hold its text again.
        Type(QString::fromUtf16(u"caf\u00e9"));
        w->mnuSave->trigger();
        QCOMPARE(ReadBytes(path), QByteArray("caf\xc3\xa9\r\n"));
    }

    // The document counts as modified, yet PromptSaveChanges returns true, which lets a command go
    // on, and shows no message because there is no text to lose.
    void aModifiedEmptyTextAsksNothing() {
        Type(QStringLiteral("x"));
        Type(QString());
        QVERIFY(w->document().IsModified());
        QVERIFY(w->PromptSaveChanges());
        QVERIFY(harness->Platform.Messages.isEmpty());
    }

    void yesWhoseSaveDidNotHappenStopsTheCommand_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<FailSave>("failSave");
        // Pairing the names with captureless lambdas keeps the rows short. The loops below combine
        // three commands with three failures into nine rows.
        const std::pair<const char*, Command> commands[] = {
            {"New", [](const frmMainForm& w) { return w.mnuNew; }},
            {"Open", [](const frmMainForm& w) { return w.mnuOpen; }},
            {"recent file", [](const frmMainForm& w) { return w.mnuFiles[0]; }},
        };
        const std::pair<const char*, FailSave> failures[] = {{"cancelled", CancelTheName},
                                                             {"read-only", BindReadOnly},
                                                             {"write failed", BindFolder}};
        for (const auto& [commandName, command] : commands)
            for (const auto& [failureName, failSave] : failures)
                QTest::addRow("%s, %s", commandName, failureName) << command << failSave;
    }
    void yesWhoseSaveDidNotHappenStopsTheCommand() {
        QFETCH(Command, command);
        QFETCH(FailSave, failSave);
        const QString other = harness->WriteFile(QStringLiteral("other.txt"), "other\n");
        // Gives the first recent-file item something to open, a file other than the one the
        // document may be bound to. It is added before failSave, which loads doc.txt in two of the
        // three cases.
        w->AddToFileHistory(other);
        const QString bound = failSave(*harness);
        // Taken after failSave, because loading a file changes the title.
        const QString caption = w->windowTitle();
        command(*w)->trigger();
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("unsaved"));
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->document().FullPathToFile(), bound);
        QVERIFY(w->document().IsModified());
        // Open stopped before its dialog; only an untitled document's save asked for a name.
        QCOMPARE(harness->Platform.FileDialogs.size(), bound.isEmpty() ? 1 : 0);
    }

    // The counterpart of the stopped commands: the save succeeds, so New goes on to clear the text
    // and the title. The old file holds the changed text, which shows that the save came before
    // the clearing.
    void yesWhoseSaveWorkedGoesOn() {
        const QString path = harness->LoadFile(QStringLiteral("doc.txt"), "old\n");
        Type(QStringLiteral("saved first"));
        harness->Platform.ExpectMessage(QStringLiteral("Save File"), Answer::Yes);
        w->mnuNew->trigger();
        QCOMPARE(ReadBytes(path), QByteArray("saved first\n"));
        QVERIFY(w->txtClientArea->Text().isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Untitled - Tyloran"));
        QCOMPARE(harness->Platform.LastMessage().Text,
                 QStringLiteral("The opened file has not been saved yet. Would you like to save "
                                "it before opening new file?"));
        QCOMPARE(harness->Platform.LastMessage().Style, 36);
    }
};

// The window needs a QApplication, which this main function creates before it runs the tests.
QTEST_MAIN(tst_Saving)
#include "tst_Saving.moc"

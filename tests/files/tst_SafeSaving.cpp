/*
 * Checks what saving does to the file on disk when something beyond its text is at stake: a change
 * by another program, a second name, links, attributes, owners, permissions or a very long path.
 * Most tests load a file into the main window, type a text, trigger Save and then look at the file
 * through system calls. Two use the file system's writer directly, and others run a helper program
 * as an unprivileged user, which needs root and is skipped when the helper cannot be run. The
 * cache folder is moved to a temporary one before the window is made, so that backups left behind
 * by an in-place save can be counted.
 */
#include "MainWindowHarness.h"
#include "app/ClientTextArea.h"
#include "files/DocumentPaths.h"
#include "files/PosixFileSystem.h"
#include "platform/MessageStyle.h"
#include "platform/NativePath.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
// The title of the question about another program's change, which tells it from the offers to
// save.
const QString ChangedTitle = QStringLiteral("File Changed");
// The second of the two buttons, No, is the default, so that pressing Enter without reading keeps
// the other program's file.
constexpr int ChangedStyle =
    MessageStyle::YesNo | MessageStyle::Exclamation | MessageStyle::DefaultButton2;
// The same number is written out in the arguments of SaveAsNobody; the two must agree, or files
// would be given to a user other than the one saving.
constexpr uid_t Nobody = 65534;

// Follows symbolic links, as stat does. A failure is not reported: it shows as an inode of 0 with
// the other fields zero as well.
struct stat FactsOf(const QString& path) {
    struct stat facts {};
    if (::stat(NativePath(path).constData(), &facts) != 0)
        facts.st_ino = 0;
    return facts;
}

// Another program's way of changing a file: rewriting it, touching it, moving a new file over
// it, deleting it. False when it could not.
using Change = bool (*)(const QString& path);

// Keeps the inode but changes the size, from the 4 bytes of "old\n" to 15.
bool Rewrite(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write("theirs, longer\n") == 15;
}
// Content and size stay the same, and only the modification time is set, to one billion seconds
// after the epoch. The access time is left as it is.
bool Touch(const QString& path) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    return utimensat(AT_FDCWD, NativePath(path).constData(), times, 0) == 0;
}
// A write in the same second as the load: only the nanoseconds of the time tell it apart.
bool TouchWithinItsSecond(const QString& path) {
    struct timespec modified = FactsOf(path).st_mtim;
    // Moves the time by one nanosecond, down or, from 0, up to 1. Either way the value stays in
    // its valid range and the seconds do not change.
    modified.tv_nsec = modified.tv_nsec == 0 ? 1 : modified.tv_nsec - 1;
    const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
    if (utimensat(AT_FDCWD, NativePath(path).constData(), times, 0) != 0)
        return false;
    // A file system with coarser times may round the value. Reading it back makes the helper
    // return false then, instead of letting the test go on with a change that did not happen.
    const struct timespec now = FactsOf(path).st_mtim;
    return now.tv_sec == modified.tv_sec && now.tv_nsec == modified.tv_nsec;
}
// The new file has the same four bytes, so its content gives nothing away; it is another inode
// under the old name. It is written beside the old one because rename works only within one file
// system.
bool MoveOver(const QString& path) {
    const QString other = path + QStringLiteral(".new");
    return WriteBytes(other, "old\n") &&
           ::rename(NativePath(other).constData(), NativePath(path).constData()) == 0;
}
bool Delete(const QString& path) {
    return QFile::remove(path);
}

// A command that offers to save the changes first.
using Command = void (*)(frmMainForm& window);
} // namespace

// Lets the function pointers be stored as test data and fetched again.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Command)

// Saving keeps what the user did not ask to lose: another program's change, hard links,
// attributes, owners, files in folders the user cannot write, and long names.
class tst_SafeSaving : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    // Stands in for the user's cache folder, where an in-place save keeps its copy of the old
    // bytes. It is destroyed after the harness.
    std::unique_ptr<QTemporaryDir> cache;
    // Owned by the harness, and valid from init until cleanup resets it.
    frmMainForm* w = nullptr;

    void Type(const QString& text) { w->txtClientArea->SetText(text); }
    // The copies of old files still in the cache. The list is also empty when the folder was never
    // made, so it proves that nothing was left, not that a copy was taken.
    QStringList BackupsLeft() const {
        return QDir(cache->path() + QStringLiteral("/Tyloran")).entryList(QDir::Files);
    }
    // The tests that use this name their file doc.txt, as the text requires.
    static QString ChangedText(bool deleted) {
        return deleted
                   ? QStringLiteral("doc.txt has been deleted or moved by another program since "
                                    "it was opened. Do you want to save it again?")
                   : QStringLiteral("doc.txt has been changed by another program since it "
                                    "was opened. Do you want to overwrite it?");
    }

    // Runs the save helper as an unprivileged user; its output, or nullopt when not possible.
    std::optional<QString> SaveAsNobody(const QString& path, const QString& text) {
        const QString helper = qEnvironmentVariable("TYLORAN_SAVE_FILE");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        // Changing to another user takes root, the setpriv tool and the helper named in the
        // environment. Lacking one of them the result is nullopt, which callers turn into a skip.
        if (geteuid() != 0 || setpriv.isEmpty() || helper.isEmpty())
            return std::nullopt;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The helper must use the same cache folder that BackupsLeft looks into.
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache->path());
        process.setProcessEnvironment(environment);
        // The groups are cleared because the process would otherwise keep root's supplementary
        // groups, and could then give files to a group that the test takes to be out of reach.
        process.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), helper, path, text});
        // A helper that does not start, runs for more than 30 seconds or crashes also gives
        // nullopt. One that ends with an error is a result, and its output is returned below.
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        const QString output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        // Either "saved" or the trimmed line the helper printed, such as "75 Path/File access
        // error".
        return process.exitCode() == 0 ? QStringLiteral("saved") : output;
    }

private Q_SLOTS:
    // Writing past the file size limit raises this signal, which ends the process by default.
    // Ignored, it lets the write fail with an error that the save can handle.
    void initTestCase() { std::signal(SIGXFSZ, SIG_IGN); }
    void init() {
        cache = std::make_unique<QTemporaryDir>();
        // Set before the window is made, and anew for each test, which also undoes the change one
        // test makes to it.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache->path()));
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
    }
    void cleanup() {
        QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        // The window goes first, while the cache folder it may use still exists.
        harness.reset();
        cache.reset();
    }

    void anotherProgramsChangeIsAskedAbout_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("answer");
        const std::pair<const char*, Change> changes[] = {
            {"rewritten", Rewrite},
            {"touched", Touch},
            {"touched within its second", TouchWithinItsSecond},
            {"moved over", MoveOver},
            {"deleted", Delete}};
        // Five changes with two answers each give ten rows.
        for (const auto& [name, change] : changes) {
            QTest::addRow("%s, No", name) << change << int(Answer::No);
            QTest::addRow("%s, Yes", name) << change << int(Answer::Yes);
        }
    }
    void anotherProgramsChangeIsAskedAbout() {
        QFETCH(Change, change);
        QFETCH(int, answer);
        const QString path = harness->LoadFile(QStringLiteral("doc.txt"), "old\n");
        QVERIFY(change(path));
        // Taken after the change and before the save, as the state that an answer of No must
        // preserve. For the deleted file that means it must not come back.
        const bool deleted = !QFile::exists(path);
        const QByteArray theirs = ReadBytes(path);
        Type(QStringLiteral("mine"));
        harness->Platform.ExpectMessage(ChangedTitle, answer);
        // The loaded file is compared with the one on disk at this point, before anything is
        // written, so the question can still be answered with No.
        w->mnuSave->trigger();
        QCOMPARE(harness->Platform.LastMessage().Text, ChangedText(deleted));
        QCOMPARE(harness->Platform.LastMessage().Style, ChangedStyle);
        if (answer == Answer::No) {
            QCOMPARE(ReadBytes(path), theirs);
            QCOMPARE(QFile::exists(path), !deleted);
            QVERIFY(w->document().IsModified());
            return;
        }
        QCOMPARE(ReadBytes(path), QByteArray("mine\n"));
        QVERIFY(!w->document().IsModified());
        // The file written is the one remembered now.
        Type(QStringLiteral("mine again"));
        // No message is scripted for this save: the identity remembered after the first one must
        // match the file, or the question would come again.
        w->mnuSave->trigger();
        QCOMPARE(ReadBytes(path), QByteArray("mine again\n"));
    }

    void keepingAnotherProgramsFileIsASaveThatDidNotHappen_data() {
        QTest::addColumn<Command>("command");
        // Closing titles its offer "Save", New and Open title theirs "Save File".
        QTest::addColumn<QString>("question"); // the title of its offer to save
        QTest::newRow("New") << Command([](frmMainForm& w) { w.mnuNew->trigger(); }) << "Save File";
        QTest::newRow("Open") << Command([](frmMainForm& w) { w.mnuOpen->trigger(); })
                              << "Save File";
        // The window must refuse to close, since the save that was asked for did not take place.
        QTest::newRow("closing") << Command([](frmMainForm& w) { QVERIFY(!w.close()); }) << "Save";
    }
    void keepingAnotherProgramsFileIsASaveThatDidNotHappen() {
        QFETCH(Command, command);
        QFETCH(QString, question);
        const QString path = harness->LoadFile(QStringLiteral("doc.txt"), "old\n");
        QVERIFY(Rewrite(path));
        Type(QStringLiteral("mine"));
        // Yes to saving, then No to overwriting: the command must stop there and not go on to
        // discard the text.
        harness->Platform.ExpectMessage(question, Answer::Yes);
        harness->Platform.ExpectMessage(ChangedTitle, Answer::No);
        command(*w);
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("mine"));
        QCOMPARE(w->document().FullPathToFile(), path);
        QVERIFY(w->document().IsModified());
        QCOMPARE(ReadBytes(path), QByteArray("theirs, longer\n"));
        // Open must not get as far as its dialog.
        QVERIFY(harness->Platform.FileDialogs.isEmpty());
    }

    void aHardLinkedFileStaysOneFile() {
        const QString path = harness->WriteFile(QStringLiteral("doc.txt"), "old\n");
        const QString other = harness->PathOf(QStringLiteral("other name.txt"));
        // Linked before loading, so the file has two names when it is saved. A new file renamed
        // over one of them would leave the other with the old text.
        QCOMPARE(::link(NativePath(path).constData(), NativePath(other).constData()), 0);
        w->LoadDocument(path, QStringLiteral("doc.txt"));
        Type(QStringLiteral("new, and longer than before"));
        w->mnuSave->trigger();
        QVERIFY(!w->document().IsModified());
        QCOMPARE(ReadBytes(other), QByteArray("new, and longer than before\n"));
        // One inode with a link count of 2 shows that the file was rewritten in place and is still
        // shared.
        QCOMPARE(FactsOf(path).st_ino, FactsOf(other).st_ino);
        QCOMPARE(FactsOf(path).st_nlink, nlink_t(2));
        // Shorter than the text before it: an in-place write that did not cut the file to its new
        // length would leave the old tail behind.
        Type(QStringLiteral("short"));
        w->mnuSave->trigger();
        QCOMPARE(ReadBytes(other), QByteArray("short\n"));
        QVERIFY(BackupsLeft().isEmpty());
    }

    void aFailureInTheMiddleOfAnInPlaceWriteLeavesTheOldBytes() {
        const QByteArray old(4000, 'o');
        const QString path = harness->WriteFile(QStringLiteral("doc.txt"), old);
        const QString other = harness->PathOf(QStringLiteral("other.txt"));
        // The second name forces the in-place way of saving, where a failure strikes the only copy
        // of the old bytes.
        QCOMPARE(::link(NativePath(path).constData(), NativePath(other).constData()), 0);
        w->LoadDocument(path, QStringLiteral("doc.txt"));
        Type(QString(100000, QLatin1Char('n')));
        struct rlimit kept {};
        getrlimit(RLIMIT_FSIZE, &kept);
        struct rlimit small = kept;
        // The text needs 100002 bytes, so the write breaks off after 50000, while the 4000 old
        // bytes can still be put back under the same limit. Only the soft limit is lowered, which
        // lets the process raise it again.
        small.rlim_cur = 50000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        harness->Platform.ExpectMessage(QStringLiteral("Error Saving File"), Answer::Ok);
        w->mnuSave->trigger();
        // Restored before the checks, because a failing one returns at once and would leave the
        // limit to the tests that follow.
        setrlimit(RLIMIT_FSIZE, &kept);
        QCOMPARE(harness->Platform.LastMessage().Text,
                 QStringLiteral("An error occured. Number: 61, Description: Disk full."));
        QCOMPARE(ReadBytes(path), old);
        QCOMPARE(FactsOf(other).st_ino, FactsOf(path).st_ino);
        QVERIFY(w->document().IsModified());
        QVERIFY(BackupsLeft().isEmpty());
        // The file put back is the one loaded: the next save asks nothing.
        w->mnuSave->trigger();
        // The old content had no line break to take the style from, so the text is ended with CR
        // LF.
        QCOMPARE(ReadBytes(other), QByteArray(100000, 'n') + "\r\n");
    }

    void anInPlaceSaveWithoutRoomForItsCopyWritesNothing() {
        const QString path = harness->WriteFile(QStringLiteral("doc.txt"), "old\n");
        QCOMPARE(::link(NativePath(path).constData(),
                        NativePath(harness->PathOf(QStringLiteral("other.txt"))).constData()),
                 0);
        w->LoadDocument(path, QStringLiteral("doc.txt"));
        // The cache folder's place is taken by a file.
        const QString blocked = harness->WriteFile(QStringLiteral("cache"), "x");
        // No folder can be made below a plain file, so the copy of the old bytes cannot be
        // written. The save must then give up before it touches the document's file.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(blocked));
        Type(QStringLiteral("new"));
        harness->Platform.ExpectMessage(QStringLiteral("Error Saving File"), Answer::Ok);
        w->mnuSave->trigger();
        QCOMPARE(ReadBytes(path), QByteArray("old\n"));
        QVERIFY(w->document().IsModified());
    }

    // A file with one name is replaced by a new one renamed over it, a file with more is rewritten
    // in place. The writer has to undo its work in both ways, so each is a row.
    void aWriterLeftWithoutCommitLeavesTheOldFile_data() {
        QTest::addColumn<bool>("hardLinked");
        QTest::newRow("replaced by rename") << false;
        QTest::newRow("rewritten in place") << true;
    }
    void aWriterLeftWithoutCommitLeavesTheOldFile() {
        QFETCH(bool, hardLinked);
        const QString path = harness->WriteFile(QStringLiteral("doc.txt"), "old\n");
        if (hardLinked)
            QCOMPARE(::link(NativePath(path).constData(),
                            NativePath(harness->PathOf(QStringLiteral("other.txt"))).constData()),
                     0);
        // Hidden files are listed too, since the temporary ones have names beginning with a dot.
        // The list is taken after the second name is made, so that this is not mistaken for a
        // leftover.
        const QStringList before =
            QDir(harness->Folder.path()).entryList(QDir::Files | QDir::Hidden);
        {
            // The writer is destroyed at the end of this block without Commit, which must drop the
            // new text and its temporary file or put the old bytes back.
            const std::unique_ptr<FileWriter> writer = RealFileSystem().ReplaceFile(path);
            writer->Write("a longer text than the old one");
        }
        QCOMPARE(ReadBytes(path), QByteArray("old\n"));
        QCOMPARE(QDir(harness->Folder.path()).entryList(QDir::Files | QDir::Hidden), before);
        QVERIFY(BackupsLeft().isEmpty());
    }

    void aRestartedWriteLeavesOnlyTheSecondText_data() {
        // The same two ways of writing, so the rows are shared.
        aWriterLeftWithoutCommitLeavesTheOldFile_data();
    }
    void aRestartedWriteLeavesOnlyTheSecondText() {
        QFETCH(bool, hardLinked);
        const QString path = harness->WriteFile(QStringLiteral("doc.txt"), "old\n");
        const QString other = harness->PathOf(QStringLiteral("other.txt"));
        if (hardLinked)
            QCOMPARE(::link(NativePath(path).constData(), NativePath(other).constData()), 0);
        const std::unique_ptr<FileWriter> writer = RealFileSystem().ReplaceFile(path);
        writer->Write("a longer text than the old one");
        // Throws away what was written so far. The second text has 2 bytes where the first had 29
        // and the old file 4, so a remainder of either would show.
        writer->Restart();
        writer->Write("ab");
        const FileIdentity written = writer->Commit();
        QCOMPARE(ReadBytes(path), QByteArray("ab"));
        // The identity Commit returns must be the one read from the path afterwards, or the next
        // save would take its own work for another program's change.
        QCOMPARE(written, RealFileSystem().StateOf(path).Identity);
        if (hardLinked)
            QCOMPARE(ReadBytes(other), QByteArray("ab"));
    }

    void aSaveKeepsExtendedAttributes() {
        const QString path = harness->WriteFile(QStringLiteral("doc.txt"), "old\n");
        // The file has a single name and is replaced by a new one, which does not have the
        // attribute unless the save copies it.
        if (::setxattr(NativePath(path).constData(), "user.tyloran", "kept", 4, 0) != 0)
            QSKIP("the temporary folder's file system keeps no user attributes");
        w->LoadDocument(path, QStringLiteral("doc.txt"));
        Type(QStringLiteral("new"));
        w->mnuSave->trigger();
        QCOMPARE(ReadBytes(path), QByteArray("new\n"));
        // Four bytes are stored without a terminating zero; the zeroed buffer supplies it for the
        // comparison below.
        char value[16] = {};
        QCOMPARE(::getxattr(NativePath(path).constData(), "user.tyloran", value, sizeof value),
                 ssize_t(4));
        QCOMPARE(QByteArray(value), QByteArray("kept"));
    }

    void aSaveKeepsAnAccessList() {
        const QString path = harness->WriteFile(QStringLiteral("doc.txt"), "old\n");
        // The system's form of an access list: owner rw, user 1234 rw, group r, mask rw, others r.
        QByteArray list("\x02\0\0\0", 4);
        // Each call adds 2 + 2 + 4 = 8 bytes, so five entries after the 4 bytes at the start make
        // 44.
        const auto entry = [&list](quint16 tag, quint16 permissions, quint32 id) {
            list.append(reinterpret_cast<const char*>(&tag), 2);
            list.append(reinterpret_cast<const char*>(&permissions), 2);
            list.append(reinterpret_cast<const char*>(&id), 4);
        };
        // The kernel checks the order of the entries and wants a mask as soon as a user is named.
        // Entries that name nobody carry -1 as their id.
        entry(0x01, 6, quint32(-1));
        entry(0x02, 6, 1234);
        entry(0x04, 4, quint32(-1));
        entry(0x10, 6, quint32(-1));
        entry(0x20, 4, quint32(-1));
        if (::setxattr(NativePath(path).constData(), "system.posix_acl_access", list.constData(),
                       size_t(list.size()), 0) != 0)
            QSKIP("the temporary folder's file system keeps no access lists");
        w->LoadDocument(path, QStringLiteral("doc.txt"));
        Type(QStringLiteral("new"));
        w->mnuSave->trigger();
        QCOMPARE(ReadBytes(path), QByteArray("new\n"));
        QByteArray kept(256, '\0');
        const ssize_t got = ::getxattr(NativePath(path).constData(), "system.posix_acl_access",
                                       kept.data(), size_t(kept.size()));
        // The buffer is larger than the list, so it is cut to the length read. Comparing the bytes
        // covers each entry, user 1234 included.
        QCOMPARE(kept.left(got), list);
    }

    void aChainOfRelativeLinksIsFollowedToItsFile() {
        QVERIFY(QDir().mkdir(harness->PathOf(QStringLiteral("sub"))));
        const QString target = harness->WriteFile(QStringLiteral("target.txt"), "old\n");
        const QString inner = harness->PathOf(QStringLiteral("sub/inner.txt"));
        const QString outer = harness->PathOf(QStringLiteral("outer.txt"));
        // A relative target counts from the folder of the link that holds it: "../target.txt" seen
        // from "sub" is the file beside outer.txt. Taken from outer.txt's own folder it would lead
        // outside the test's folder.
        QCOMPARE(::symlink("../target.txt", NativePath(inner).constData()), 0);
        QCOMPARE(::symlink("sub/inner.txt", NativePath(outer).constData()), 0);
        w->LoadDocument(outer, QStringLiteral("outer.txt"));
        Type(QStringLiteral("new"));
        w->mnuSave->trigger();
        QCOMPARE(ReadBytes(target), QByteArray("new\n"));
        // Both must still be links; a save that renamed a new file over the path given would have
        // turned outer.txt into a plain file.
        QVERIFY(QFileInfo(outer).isSymLink());
        QVERIFY(QFileInfo(inner).isSymLink());
    }

    void aNameThatIsNotUtf8IsReadAndWritten() {
        // The byte E9 alone is not valid UTF-8. The file is made and read back with system calls
        // on the raw name, so the test does not depend on the conversion that it checks.
        const QByteArray native = QFile::encodeName(harness->Folder.path()) + "/caf\xe9.txt";
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "old\n", 4), ssize_t(4));
        ::close(fd);
        const QString path = PathFromNative(native);
        w->LoadDocument(path, FileTitleOf(path));
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("old\n"));
        Type(QStringLiteral("new"));
        w->mnuSave->trigger();
        QVERIFY(!w->document().IsModified());
        // The temporary file must be gone as well, which shows that the rename reached the raw
        // name.
        QVERIFY(QDir(harness->Folder.path())
                    .entryList({QStringLiteral(".tyloran-*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
        char bytes[8] = {};
        const int reading = ::open(native.constData(), O_RDONLY);
        // Room for 8 bytes but only 4 read: nothing follows the new text.
        QCOMPARE(::read(reading, bytes, sizeof bytes), ssize_t(4));
        ::close(reading);
        QCOMPARE(QByteArray(bytes), QByteArray("new\n"));
    }

    void longNamesSave_data() {
        QTest::addColumn<int>("pathBytes");
        QTest::addColumn<int>("nameBytes");
        // A name may have 255 bytes on common Linux file systems, so a temporary name made by
        // lengthening a long one would not fit. The last row is the longest path Linux takes in
        // one call, 4096 bytes with the terminating zero. A 0 marks the measure a row does not
        // set.
        QTest::newRow("name of 249 bytes") << 0 << 249;
        QTest::newRow("name of 255 bytes") << 0 << 255;
        QTest::newRow("path of 4095 bytes") << 4095 << 0;
    }
    void longNamesSave() {
        QFETCH(int, pathBytes);
        QFETCH(int, nameBytes);
        QString folder = harness->Folder.path();
        if (pathBytes > 0) {
            // Each round adds a slash and 200 characters until at most 256 bytes are left. With a
            // folder of 20 characters, 4075 are missing; 19 rounds add 3819 and leave 256, which
            // makes a slash and a name of 255.
            while (pathBytes - folder.size() > 256)
                folder += QLatin1Char('/') + QString(200, QLatin1Char('d'));
            QVERIFY(QDir().mkpath(folder));
            nameBytes = pathBytes - int(folder.size()) - 1;
        }
        const QString name(nameBytes, QLatin1Char('n'));
        const QString path = folder + QLatin1Char('/') + name;
        QCOMPARE(NativePath(path).size(), qsizetype(pathBytes > 0 ? pathBytes : path.size()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old\n");
        // Closed before loading, so that its bytes are on disk and not in the buffer.
        file.close();
        w->LoadDocument(path, name);
        QCOMPARE(w->document().FullPathToFile(), path);
        Type(QStringLiteral("new"));
        w->mnuSave->trigger();
        QVERIFY(!w->document().IsModified());
        QCOMPARE(ReadBytes(path), QByteArray("new\n"));
        // The file is the folder's one entry, hidden ones counted: no temporary file stays behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({name}));
    }

    void aUserWhoCannotWriteTheFolderStillSavesTheFile() {
        // The folder stays root's; the file is the user's.
        QVERIFY(QFile::setPermissions(harness->Folder.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther));
        // Others may write to the cache folder, as the helper has to put its copy of the old bytes
        // there.
        QVERIFY(QFile::setPermissions(cache->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::WriteOther |
                                                         QFile::ReadOther | QFile::ExeOther));
        const QString path = harness->WriteFile(QStringLiteral("doc.txt"), "old\n");
        QCOMPARE(::chown(NativePath(path).constData(), Nobody, Nobody), 0);
        // The user can create nothing in the folder, so replacing the file is impossible. The
        // unchanged inode shows that it was rewritten in place.
        const ino_t inode = FactsOf(path).st_ino;
        const std::optional<QString> result = SaveAsNobody(path, QStringLiteral("new"));
        if (!result)
            QSKIP("needs root and setpriv to save as another user");
        QCOMPARE(*result, QStringLiteral("saved"));
        QCOMPARE(ReadBytes(path), QByteArray("new\n"));
        QCOMPARE(FactsOf(path).st_ino, inode);
        QCOMPARE(FactsOf(path).st_uid, Nobody);
        QVERIFY(BackupsLeft().isEmpty());
    }

    // An unprivileged user can give a new file neither to root nor to a group outside its own.
    // Replacing the file would therefore lose the owner in the first row and the group in the
    // second.
    void aFileWhoseOwnerTheUserCannotGiveKeepsIt_data() {
        QTest::addColumn<uid_t>("owner");
        QTest::addColumn<gid_t>("group");
        QTest::newRow("owner and group") << uid_t(0) << gid_t(0);
        QTest::newRow("a group the user is not in") << Nobody << gid_t(0);
    }
    void aFileWhoseOwnerTheUserCannotGiveKeepsIt() {
        QFETCH(uid_t, owner);
        QFETCH(gid_t, group);
        // Anyone may write the folder and the file, which keeps its owner and group.
        const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                              QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        // With the folder open to others a rename would succeed, so it is the ownership alone that
        // calls for writing in place here.
        QVERIFY(QFile::setPermissions(harness->Folder.path(), everyone | QFile::ExeOwner |
                                                                  QFile::ExeGroup |
                                                                  QFile::ExeOther));
        QVERIFY(QFile::setPermissions(cache->path(), everyone | QFile::ExeOwner | QFile::ExeOther));
        const QString path = harness->WriteFile(QStringLiteral("doc.txt"), "old\n");
        QVERIFY(QFile::setPermissions(path, everyone));
        QCOMPARE(::chown(NativePath(path).constData(), owner, group), 0);
        const std::optional<QString> result = SaveAsNobody(path, QStringLiteral("new"));
        if (!result)
            QSKIP("needs root and setpriv to save as another user");
        QCOMPARE(*result, QStringLiteral("saved"));
        QCOMPARE(ReadBytes(path), QByteArray("new\n"));
        QCOMPARE(FactsOf(path).st_uid, owner);
        QCOMPARE(FactsOf(path).st_gid, group);
        // Read and write for everybody, as set above, must survive the save together with the
        // owner and group.
        QCOMPARE(FactsOf(path).st_mode & 0777, mode_t(0666));
        QCOMPARE(QDir(harness->Folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("doc.txt")}));
    }

    void aFileTheUserCannotWriteFailsWith75() {
        // The folder lets the user create and rename files, yet doc.txt belongs to root. The save
        // must respect the file's own permissions and not get round them by replacing it.
        QVERIFY(QFile::setPermissions(harness->Folder.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
        const QString path = harness->WriteFile(QStringLiteral("doc.txt"), "old\n");
        const std::optional<QString> result = SaveAsNobody(path, QStringLiteral("new"));
        if (!result)
            QSKIP("needs root and setpriv to save as another user");
        // The helper reports a failure as its number and description, and the old bytes must be
        // untouched.
        QCOMPARE(*result, QStringLiteral("75 Path/File access error"));
        QCOMPARE(ReadBytes(path), QByteArray("old\n"));
    }
};

QTEST_MAIN(tst_SafeSaving)
#include "tst_SafeSaving.moc"

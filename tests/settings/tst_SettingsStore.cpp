/*
 * Tests the settings store on real files in a temporary folder: reading, writing, erasing and
 * reloading, and files that are damaged, unreadable or not regular files. Each case starts with a
 * new folder and treats a warning it has not announced as a failure. The next run of the editor is
 * usually a second store on the same path. The permission case needs a separate process and starts
 * this program again, with an environment variable that makes main call NextRun instead of the
 * tests.
 */
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Set to a settings file, the test program runs as the editor's next run on it.
const char NextRunVariable[] = "TYLORAN_SETTINGS_NEXT_RUN";
// Everybody may list and enter the folder, but nobody, the owner included, may create, rename or
// remove files in it.
constexpr QFileDevice::Permissions ReadableFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                    QFileDevice::ReadOther | QFileDevice::ExeOther;
} // namespace

class tst_SettingsStore : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> folder;
    QString filePath;

    // Holds the socket made by MakeNode until cleanup closes it; -1 means there is none.
    int socketHandle = -1;

    // Makes a node of the given kind at path; false when this user cannot.
    bool MakeNode(const QString& kind, const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        if (kind == "FIFO")
            return mkfifo(native.constData(), 0600) == 0;
        if (kind == "folder")
            return QDir().mkdir(path);
        if (kind == "character device") // the numbers of the null device
            return mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        if (kind == "socket") {
            socketHandle = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // A path exactly as long as sun_path is refused too, since the closing zero that
            // qstrcpy writes would no longer fit. The handle stays in its field, so cleanup closes
            // it on this way out as well.
            if (socketHandle < 0 || size_t(native.size()) >= sizeof address.sun_path)
                return false;
            qstrcpy(address.sun_path, native.constData());
            // Binding is what creates the node in the file system; nobody has to listen on it.
            return bind(socketHandle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        }
        return false;
    }
    static struct stat StatusOf(const QString& path) {
        struct stat status {};
        // Unlike stat, lstat describes a link itself and not its target. When nothing is at path,
        // the status stays all zero, so a missing node compares equal before and after.
        lstat(QFile::encodeName(path).constData(), &status);
        return status;
    }
    // The one line that says the file is left alone, and no other warning.
    static void ExpectFileLeftAlone(const QString& description) {
        // Must be called before the store warns, and once for each store expected to do so, since
        // one call covers one message. An expected message that never comes fails the case too.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Tyloran: the settings file .* is "
                                                               "a %1, not a regular file; this run "
                                                               "uses the default settings and "
                                                               "saves none\\.$")
                                                    .arg(QRegularExpression::escape(description))));
    }

    static QByteArray ReadAll(const QString& path) {
        QFile file(path);
        // A file that cannot be opened gives an empty array, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString Read(SettingsStore& store, const QString& section, const QString& key,
                 const QString& def = QString()) {
        return store.ReadSetting(Settings::Application, section, key, def);
    }

private Q_SLOTS:
    // Qt Test calls this before every data row too, so rows do not see each other's files.
    // Replacing the old QTemporaryDir also deletes its folder.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        // The folders below the temporary one do not exist yet, so cases that put a file there
        // themselves call mkpath first.
        filePath = folder->path() + QStringLiteral("/config/Tyloran/Tyloran.conf");
        // The pattern matches any warning that has text; only those announced with ignoreMessage
        // get through.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    }
    void cleanup() {
        // Also runs after a case that failed or was skipped, so the handle is not left open.
        if (socketHandle >= 0)
            close(socketHandle);
        socketHandle = -1;
    }

    void aFreshStoreGivesTheDefaultPassed() {
        SettingsStore store(filePath);
        QCOMPARE(Read(store, "WindowState", "Width", "8925"), QStringLiteral("8925"));
        QCOMPARE(Read(store, "MRUFiles", "MRU0"), QString());
        // Reading alone must not create the file.
        QVERIFY(!QFile::exists(filePath));
    }

    void aReadAfterAWriteGivesTheWrittenTextAlsoInTheNextRun_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("number") << "8925";
        // A stored empty text must come back as empty, not as the default, which the test sets to
        // something else.
        QTest::newRow("empty") << "";
        // In its INI files QSettings separates the items of a list by commas, so a text with
        // commas must be stored in a way that does not bring it back as a list.
        QTest::newRow("path with comma") << "/home/ann/a, b.txt";
        QTest::newRow("list-like") << "a,b,c";
        // QSettings marks encoded values with a leading @, so a plain text that starts with one
        // has to be escaped.
        QTest::newRow("at sign") << "@Variant(abc)";
        QTest::newRow("quotes and semicolon") << "\"x\";y=z#w";
        QTest::newRow("backslashes") << "C:\\Docs\\a b.txt";
        QTest::newRow("unicode") << "/tmp/Ünïcödé ß 日本.txt";
        QTest::newRow("negative colour") << "-2147483643";
        // Blanks around an unquoted INI value are dropped on reading, so these must be protected
        // when written.
        QTest::newRow("blanks") << "  padded  ";
    }
    void aReadAfterAWriteGivesTheWrittenTextAlsoInTheNextRun() {
        QFETCH(QString, value);
        {
            // The inner block destroys this store before the next one is made, as one run of the
            // editor ends before the next begins.
            SettingsStore store(filePath);
            store.WriteSetting(Settings::Application, "FolderName", "Folder", value);
            QCOMPARE(Read(store, "FolderName", "Folder", "default"), value);
        }
        SettingsStore nextRun(filePath);
        QCOMPARE(Read(nextRun, "FolderName", "Folder", "default"), value);
    }

    void theFileIsAnIniFileWithOneGroupPerSection() {
        SettingsStore store(filePath);
        store.WriteSetting(Settings::Application, "WindowState", "Width", "8925");
        store.WriteSetting(Settings::Application, "MRUFiles", "MRU0", "/tmp/a.txt");
        // The store is still alive here, so the values must reach the file with each write and not
        // only when the store is destroyed.
        const QByteArray bytes = ReadAll(filePath);
        QVERIFY2(bytes.contains("[WindowState]\nWidth=8925\n"), bytes.constData());
        QVERIFY2(bytes.contains("[MRUFiles]\nMRU0=/tmp/a.txt\n"), bytes.constData());
    }

    void keysAreMatchedWithRegardToCase() {
        SettingsStore store(filePath);
        store.WriteSetting(Settings::Application, "Font", "Face", "Arial");
        QCOMPARE(Read(store, "Font", "face"), QString());
        QCOMPARE(Read(store, "font", "Face"), QString());
        // Read last to show that the value was there while the two other spellings missed it.
        QCOMPARE(Read(store, "Font", "Face"), QStringLiteral("Arial"));
    }

    void erasingASectionLeavesTheOthers() {
        SettingsStore store(filePath);
        for (int i = 0; i < 4; ++i)
            store.WriteSetting(Settings::Application, "MRUFiles", Settings::MRUKey(i),
                               "p" + QString::number(i));
        store.WriteSetting(Settings::Application, "FolderName", "Folder", "/tmp");
        store.WriteSetting(Settings::Application, "Color", "Back", "255");
        store.EraseSettings(Settings::Application, "MRUFiles");
        // Goes one index beyond the four keys written, so a key that never existed is read as
        // well.
        for (int i = 0; i <= 4; ++i)
            QCOMPARE(Read(store, "MRUFiles", Settings::MRUKey(i)), QString());
        QCOMPARE(Read(store, "FolderName", "Folder"), QStringLiteral("/tmp"));
        QCOMPARE(Read(store, "Color", "Back"), QStringLiteral("255"));
    }

    void erasingOneKeyLeavesItsNeighbours() {
        SettingsStore store(filePath);
        store.WriteSetting(Settings::Application, "MRUFiles", "MRU0", "a");
        store.WriteSetting(Settings::Application, "MRUFiles", "MRU1", "b");
        store.EraseSettings(Settings::Application, "MRUFiles", "MRU0");
        // The default differs from the stored "a" and from an empty text, so only a key that is
        // really missing gives it.
        QCOMPARE(Read(store, "MRUFiles", "MRU0", "gone"), QStringLiteral("gone"));
        QCOMPARE(Read(store, "MRUFiles", "MRU1"), QStringLiteral("b"));
    }

    void erasingWhatHoldsNothingIsNoFailure() {
        SettingsStore store(filePath);
        // From the widest scope to the narrowest: application, section, key. Nothing has been
        // written yet, so none of them has anything to erase.
        store.EraseSettings(Settings::Application);
        store.EraseSettings(Settings::Application, "MRUFiles");
        store.EraseSettings(Settings::Application, "MRUFiles", "MRU3");
        QCOMPARE(Read(store, "MRUFiles", "MRU3"), QString());
    }

    void erasingTheApplicationEmptiesEverySection() {
        SettingsStore store(filePath);
        store.WriteSetting(Settings::Application, "Font", "Face", "Arial");
        store.WriteSetting(Settings::Application, "WindowState", "State", "2");
        store.EraseSettings(Settings::Application);
        QCOMPARE(Read(store, "Font", "Face"), QString());
        QCOMPARE(Read(store, "WindowState", "State", "0"), QStringLiteral("0"));
        SettingsStore nextRun(filePath);
        QCOMPARE(Read(nextRun, "Font", "Face"), QString());
    }

    void aCorruptFileReadsAsDefaultsAndIsReplacedByTheNextWrite() {
        QDir().mkpath(QFileInfo(filePath).path());
        QFile corrupt(filePath);
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        const char damaged[] = "[WindowState\nWidth=\"abc\n\0\377\376[[[=\n=\n[Font]\0Face=Arial\n";
        // The text holds zero bytes, so its length is taken with sizeof; the subtraction leaves
        // out only the closing zero.
        corrupt.write(damaged, sizeof damaged - 1);
        corrupt.close();

        SettingsStore store(filePath);
        // The damaged text does contain a Width, but the default must be given: nothing is picked
        // out of a file that cannot be read properly.
        QCOMPARE(Read(store, "WindowState", "Width", "8925"), QStringLiteral("8925"));
        store.WriteSetting(Settings::Application, "WindowState", "Width", "9000");
        SettingsStore nextRun(filePath);
        QCOMPARE(Read(nextRun, "WindowState", "Width"), QStringLiteral("9000"));
    }

    void anUnreadableFileOrUnwritableFolderGivesDefaultsWithoutFailing() {
        {
            SettingsStore store(filePath);
            store.WriteSetting(Settings::Application, "Font", "Face", "Arial");
        }
        // Taken while the file can still be read, for the comparison after the next run.
        const QByteArray before = ReadAll(filePath);
        // The next run is a process of its own, since stores in one process share what QSettings
        // has read; root reads and writes every file, so it runs as another user.
        QStringList command = {QCoreApplication::applicationFilePath()};
        if (geteuid() == 0) {
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            // Skips before any permission is changed, so there is nothing to put back.
            if (setpriv.isEmpty())
                QSKIP("setpriv is needed to run the next run as another user");
            // Puts setpriv and its options in front of the program, which then runs without root's
            // user, group or extra groups.
            command = QStringList({setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"}) +
                      command;
            // QTemporaryDir makes a folder that only its owner may enter, so the other user could
            // not reach the settings file in it.
            QVERIFY(QFile::setPermissions(folder->path(), ReadableFolder));
        }
        const QString folderPath = QFileInfo(filePath).path();
        {
            // A failing check returns from the function at once, so a guard restores the access.
            // Without it, the file could not be read again below and the temporary folder could
            // not be removed.
            const auto restore = qScopeGuard([&] {
                QFile::setPermissions(folderPath, ReadableFolder | QFileDevice::WriteOwner);
                QFile::setPermissions(filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            });
            // The file loses every permission and its folder the right to write, so the next run
            // can neither read the settings nor put a new file beside them.
            QVERIFY(QFile::setPermissions(filePath, QFileDevice::Permissions()));
            QVERIFY(QFile::setPermissions(folderPath, ReadableFolder));

            QProcess nextRun;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Set only for the child, so this process goes on as the test while the child takes
            // the other way through main.
            environment.insert(NextRunVariable, filePath);
            nextRun.setProcessEnvironment(environment);
            nextRun.start(command.first(), command.mid(1));
            // Waits a minute at most, so a child that hangs fails the case here.
            QVERIFY(nextRun.waitForFinished(60000));
            // Comes before the exit code, which means something only after a normal exit.
            QCOMPARE(nextRun.exitStatus(), QProcess::NormalExit);
            QCOMPARE(nextRun.readAllStandardError(), QByteArray());
            QCOMPARE(nextRun.exitCode(), 0);
            // The default, not the stored "Arial": the child could not read the file.
            QCOMPARE(nextRun.readAllStandardOutput(), QByteArray("none"));
        }
        QCOMPARE(ReadAll(filePath), before);
        // The filters include hidden and system entries, so a lock or temporary file left behind
        // would show up in the list.
        QCOMPARE(
            QDir(folderPath)
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"Tyloran.conf"}));
    }

    void aFileThatIsNoRegularFileIsLeftAloneAndTheRunUsesDefaults_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("description");
        // Opening a FIFO to read normally waits for a writer, so a store that simply opened the
        // file could hang here.
        QTest::newRow("FIFO") << "FIFO" << false << "FIFO";
        QTest::newRow("link to a FIFO") << "FIFO" << true << "link to a FIFO";
        QTest::newRow("character device") << "character device" << false << "character device";
        QTest::newRow("link to a character device")
            << "character device" << true << "link to a character device";
        QTest::newRow("socket") << "socket" << false << "socket";
        QTest::newRow("folder") << "folder" << false << "folder";
        QTest::newRow("link to a folder") << "folder" << true << "link to a folder";
        // With an empty kind no node is made, and the link points to nothing.
        QTest::newRow("dangling link") << "" << true << "dangling link";
    }
    void aFileThatIsNoRegularFileIsLeftAloneAndTheRunUsesDefaults() {
        QFETCH(QString, kind);
        QFETCH(bool, linked);
        QFETCH(QString, description);
        const QString settingsFolder = QFileInfo(filePath).path();
        QVERIFY(QDir().mkpath(settingsFolder));
        // Behind a link the node lies outside the settings folder, so the link is the only entry
        // in that folder.
        const QString node = linked ? folder->path() + QStringLiteral("/node") : filePath;
        if (!kind.isEmpty() && !MakeNode(kind, node))
            QSKIP(qPrintable(QStringLiteral("this user cannot make a ") + kind));
        if (linked)
            QVERIFY(QFile::link(node, filePath));
        // Describes the node itself and not the link; for the dangling link it stays all zero.
        const struct stat before = StatusOf(node);
        const QString linkTarget = QFileInfo(filePath).symLinkTarget();

        ExpectFileLeftAlone(description);
        {
            SettingsStore store(filePath);
            QCOMPARE(Read(store, "WindowState", "Width", "8925"), QStringLiteral("8925"));
            // What the run writes holds for the run, in memory.
            store.WriteSetting(Settings::Application, "Font", "Face", "Arial");
            store.WriteSetting(Settings::Application, "MRUFiles", "MRU0", "/a.txt");
            store.EraseSettings(Settings::Application, "MRUFiles", "MRU0");
            // There is no settings file to read again, so reloading must not lose what is held in
            // memory.
            store.Reload();
            QCOMPARE(Read(store, "Font", "Face"), QStringLiteral("Arial"));
            QCOMPARE(Read(store, "MRUFiles", "MRU0", "gone"), QStringLiteral("gone"));
            store.EraseSettings(Settings::Application, "Font");
            QCOMPARE(Read(store, "Font", "Face"), QString());
            store.WriteSetting(Settings::Application, "Color", "Back", "255");
            store.EraseSettings(Settings::Application);
            QCOMPARE(Read(store, "Color", "Back"), QString());
            // Leaves a value unsaved as the store is destroyed, so saving at that moment would be
            // noticed by the checks below.
            store.WriteSetting(Settings::Application, "WindowState", "Width", "9000");
        }

        const struct stat after = StatusOf(node);
        QCOMPARE(after.st_mode, before.st_mode);
        // An unchanged inode number shows that the node was not replaced by another one of the
        // same kind.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_rdev, before.st_rdev);
        QCOMPARE(after.st_size, before.st_size);
        if (linked) {
            QVERIFY(QFileInfo(filePath).isSymLink());
            QCOMPARE(QFileInfo(filePath).symLinkTarget(), linkTarget);
            // Only the dangling row depends on the first half: its missing target must not have
            // been created through the link.
            QVERIFY(!QFileInfo::exists(node) || !kind.isEmpty());
        }
        // No lock or temporary file beside it either.
        QCOMPARE(
            QDir(settingsFolder)
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"Tyloran.conf"}));

        // Each store gives its own warning, so the second one needs an expectation of its own.
        ExpectFileLeftAlone(description);
        SettingsStore nextRun(filePath);
        // The default again and not 9000, so the last write stayed within the earlier run.
        QCOMPARE(Read(nextRun, "WindowState", "Width", "8925"), QStringLiteral("8925"));
    }

    void aLinkToARegularFileStaysALinkAndItsTargetGetsTheValues() {
        const QString target = folder->path() + QStringLiteral("/dotfiles/Tyloran.conf");
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QVERIFY(QDir().mkpath(QFileInfo(filePath).path()));
        {
            // The inner block closes the file, which also writes out its buffer, before a store
            // reads it.
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Font]\nFace=Arial\n");
        }
        QVERIFY(QFile::link(target, filePath));
        {
            SettingsStore store(filePath);
            QCOMPARE(Read(store, "Font", "Face"), QStringLiteral("Arial"));
            store.WriteSetting(Settings::Application, "WindowState", "Width", "9000");
            store.EraseSettings(Settings::Application, "Font");
        }
        // Saving by renaming a new file over this path would have replaced the link with a regular
        // file.
        QVERIFY(QFileInfo(filePath).isSymLink());
        QCOMPARE(QFileInfo(filePath).symLinkTarget(), target);
        const QByteArray bytes = ReadAll(target);
        QVERIFY2(bytes.contains("[WindowState]\nWidth=9000\n"), bytes.constData());
        // The erased section must be gone from the target, where it stood at the start, and not
        // only from memory.
        QVERIFY2(!bytes.contains("Arial"), bytes.constData());
        SettingsStore nextRun(filePath);
        QCOMPARE(Read(nextRun, "WindowState", "Width"), QStringLiteral("9000"));
    }

    void aFileReplacedByAFifoDuringTheRunIsLeftAloneFromThen_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("face");
        QTest::newRow("sound") << QByteArray("[Font]\nFace=Arial\n") << "Arial";
        // The length is given because the bytes contain a zero, at which a plain C string would
        // end.
        QTest::newRow("damaged") << QByteArray("[Font\n\0Face=Arial\n", 19) << "";
    }
    void aFileReplacedByAFifoDuringTheRunIsLeftAloneFromThen() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, face);
        QVERIFY(QDir().mkpath(QFileInfo(filePath).path()));
        {
            QFile file(filePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // Held by pointer so that the store can be destroyed before the last check.
        auto store = std::make_unique<SettingsStore>(filePath);
        QCOMPARE(Read(*store, "Font", "Face"), face);
        // Another program puts a FIFO in its place.
        QVERIFY(QFile::remove(filePath));
        QVERIFY(MakeNode("FIFO", filePath));
        // Announced only now, since opening the regular file gave no warning. The reload and the
        // write together may warn just once.
        ExpectFileLeftAlone("FIFO");
        store->Reload();
        store->WriteSetting(Settings::Application, "Font", "Size", "9");
        // The value read before the exchange is kept, an empty one for the damaged file, and the
        // new Size joins it in memory.
        QCOMPARE(Read(*store, "Font", "Face"), face);
        QCOMPARE(Read(*store, "Font", "Size"), QStringLiteral("9"));
        store.reset();
        // Checked after the store is gone, so its destruction must not have put a regular file
        // there either.
        QVERIFY(S_ISFIFO(StatusOf(filePath).st_mode));
    }

    void aReloadTakesInWhatAnotherProgramWrote() {
        SettingsStore store(filePath);
        store.WriteSetting(Settings::Application, "MRUFiles", "MRU0", "/mine.txt");
        // This read shows that MRU1 is unknown before the other program writes it, so finding it
        // later is due to the reload.
        QCOMPARE(Read(store, "MRUFiles", "MRU1"), QString());
        {
            QFile file(filePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Opening with WriteOnly empties the file first, so these lines become its whole
            // content.
            file.write("[MRUFiles]\nMRU0=/mine.txt\nMRU1=/theirs.txt\n");
        }
        store.Reload();
        QCOMPARE(Read(store, "MRUFiles", "MRU1"), QStringLiteral("/theirs.txt"));
    }

    void theUsersStoreLivesInTheConfigFolder() {
        // The expected path is built from XDG_CONFIG_HOME alone, so the variable must be set when
        // the tests run.
        QCOMPARE(SettingsStore::DefaultFilePath(),
                 qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Tyloran/Tyloran.conf"));
    }
};

// The next run of the editor for the permission case: reads the face with "none" as the
// default, tries to store a size, and prints what it read.
int NextRun(const QString& path) {
    SettingsStore store(path);
    const QString face = store.ReadSetting(Settings::Application, "Font", "Face", "none");
    // The parent expects exit code 0 and nothing on the error output, so a write that cannot be
    // saved must pass in silence.
    store.WriteSetting(Settings::Application, "Font", "Size", "9");
    // The temporary stream is flushed at the end of the statement. No line break is added, as the
    // parent compares the output with exactly "none".
    QTextStream(stdout) << face;
    return 0;
}

// Written out instead of using a QTEST macro because the variable has to be looked at before the
// tests start. The application object comes first, since the permission case asks it for the path
// of this program.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString nextRunFile = qEnvironmentVariable(NextRunVariable);
    if (!nextRunFile.isEmpty())
        return NextRun(nextRunFile);
    tst_SettingsStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_SettingsStore.moc"

/*
 * Makes real changes to files in a temporary folder and checks that PathWatcher reports them
 * through its Changed signal. Both the folder and the file have names that are not UTF-8, so paths
 * are kept as bytes and changes are made largely with system calls that take those bytes
 * unaltered. init builds a fresh tree for each case and cleanup removes it. A case adds its
 * watches before attaching the spy and making the change, then lets the event loop run, since
 * signals arrive only there.
 */
#include "NativeFiles.h"
#include "platform/NativePath.h"
#include "platform/PathWatcher.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Generous: a loaded machine delivers file-system events late.
constexpr int Patience = 10000;

// A folder and a file in it whose names are not UTF-8.
const QByteArray FolderName("d\xe9j\xe0");
const QByteArray FileName("caf\xe9.txt");

} // namespace

// Lets an Engine be stored in a QVariant, which the "engine" column of the test data needs.
Q_DECLARE_METATYPE(PathWatcher::Engine)

// The watch of files and folders named by their bytes, with either engine.
class tst_PathWatcher : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> temporary;
    QByteArray folder;
    QByteArray file;

    bool Write(const QByteArray& path, const QByteArray& bytes) {
        return WriteBytes(PathFromNative(path), bytes);
    }
    // Runs the event loop until the spy holds a signal or the time is up. It returns at once if
    // one is already recorded, so a spy reused for a second change has to be cleared first.
    static bool Heard(QSignalSpy& changed) {
        return QTest::qWaitFor([&] { return !changed.isEmpty(); }, Patience);
    }

private Q_SLOTS:
    void init() {
        temporary = std::make_unique<QTemporaryDir>();
        QVERIFY(temporary->isValid());
        folder = NativePath(temporary->path()) + '/' + FolderName;
        file = folder + '/' + FileName;
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        QVERIFY(Write(file, "mine\n"));
    }
    void cleanup() {
        // The tree is emptied while temporary can still tell its path; resetting it then removes
        // the folder itself.
        RemoveTreeContent(temporary->path());
        temporary.reset();
    }

    void eachChangeToAFileOrItsFolderIsHeard_data() {
        QTest::addColumn<QString>("change");
        for (const char* change : {"write", "rename over", "move away", "delete"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void eachChangeToAFileOrItsFolderIsHeard() {
        QFETCH(QString, change);
        PathWatcher watcher;
        // The default engine has to be inotify here: polling signals every second without any
        // change, so it would satisfy Heard by itself.
        QCOMPARE(watcher.Using(), PathWatcher::Engine::Inotify);
        QVERIFY(watcher.AddFolder(folder));
        QVERIFY(watcher.AddFile(file));
        QVERIFY(watcher.Watches(folder) && watcher.Watches(file));
        QSignalSpy changed(&watcher, &PathWatcher::Changed);
        // A sibling of the watched folder, not a child, so the moved file really leaves what is
        // watched.
        const QByteArray other = folder + ".other";
        if (change == "write") {
            QVERIFY(Write(file, "theirs\n"));
        } else if (change == "rename over") {
            QVERIFY(Write(file + ".new", "theirs\n"));
            // The rename puts another file under the watched name in one step; the file watched
            // until then loses its name without being written to.
            QCOMPARE(::rename(QByteArray(file + ".new").constData(), file.constData()), 0);
        } else if (change == "move away") {
            QCOMPARE(::mkdir(other.constData(), 0700), 0);
            QCOMPARE(::rename(file.constData(), QByteArray(other + "/moved").constData()), 0);
        } else {
            QCOMPARE(::unlink(file.constData()), 0);
        }
        QVERIFY(Heard(changed));
    }

    // A write to another file of the folder is not what the folder's watch takes.
    void aWriteToAnotherFileOfTheFolderIsNotHeard() {
        const QByteArray other = folder + "/other.txt";
        QVERIFY(Write(other, "other\n"));
        PathWatcher watcher;
        QVERIFY(watcher.AddFolder(folder));
        QVERIFY(watcher.AddFile(file));
        QSignalSpy changed(&watcher, &PathWatcher::Changed);
        // Opened without O_CREAT and appended to, so only the content changes and the folder's
        // entries stay as they were.
        const int handle = ::open(other.constData(), O_WRONLY | O_APPEND);
        QVERIFY(handle >= 0);
        QCOMPARE(::write(handle, "more\n", 5), 5);
        ::close(handle);
        QTest::qWait(300);
        QVERIFY(changed.isEmpty());
        // Shows that the silence before was not that of a dead watcher: a write to the watched
        // file is still heard.
        QVERIFY(Write(file, "theirs\n"));
        QVERIFY(Heard(changed));
    }

    void aDeletedFileIsWatchedNoLonger() {
        PathWatcher watcher;
        QVERIFY(watcher.AddFile(file));
        QSignalSpy changed(&watcher, &PathWatcher::Changed);
        QCOMPARE(::unlink(file.constData()), 0);
        // The watch is dropped when the deletion is handled in the event loop, so the state has to
        // be waited for instead of read right after unlink.
        QVERIFY(QTest::qWaitFor([&] { return !watcher.Watches(file); }, Patience));
        QVERIFY(!changed.isEmpty());
        // The name made anew is a file to watch again.
        QVERIFY(Write(file, "back\n"));
        QVERIFY(watcher.AddFile(file));
        // Forgets the signals of the deletion, which would otherwise make Heard succeed before the
        // new write is noticed.
        changed.clear();
        QVERIFY(Write(file, "changed\n"));
        QVERIFY(Heard(changed));
    }

    // A link and its target name one file: removing one name keeps the other's watch.
    void twoNamesOfOneFileShareItsWatch() {
        const QByteArray link = folder + "/link";
        QCOMPARE(::symlink(file.constData(), link.constData()), 0);
        PathWatcher watcher;
        QVERIFY(watcher.AddFile(file));
        QVERIFY(watcher.AddFile(link));
        // inotify follows the link and gives one descriptor per file, so both names stand on the
        // same watch. It may be released only when the last name goes.
        watcher.Remove(link);
        QVERIFY(!watcher.Watches(link));
        QVERIFY(watcher.Watches(file));
        QSignalSpy changed(&watcher, &PathWatcher::Changed);
        QVERIFY(Write(file, "theirs\n"));
        QVERIFY(Heard(changed));
        watcher.RemoveAll();
        QVERIFY(!watcher.Watches(file));
    }

    // Without inotify, each path watched is told as changed a second apart, for a look at it
    // to decide; nothing is told once nothing is watched.
    void pollingTellsEachSecondWhileAnythingIsWatched() {
        PathWatcher watcher(PathWatcher::Engine::Polling);
        QCOMPARE(watcher.Using(), PathWatcher::Engine::Polling);
        QSignalSpy changed(&watcher, &PathWatcher::Changed);
        // Longer than the one-second period, so a timer running with nothing to watch would have
        // shown itself.
        QTest::qWait(1300);
        QVERIFY(changed.isEmpty());
        QVERIFY(watcher.AddFile(file));
        QVERIFY(watcher.AddFolder(folder));
        // Two watched paths are told separately, so at least two signals come.
        QTRY_VERIFY_WITH_TIMEOUT(changed.size() >= 2, Patience);
        watcher.Remove(file);
        QVERIFY(watcher.Watches(folder));
        // Removed before the spy is cleared, so whatever is recorded afterwards comes from a
        // watcher with nothing left to watch.
        watcher.RemoveAll();
        changed.clear();
        QTest::qWait(1300);
        QVERIFY(changed.isEmpty());
    }

    void nothingThereIsNotWatched_data() {
        QTest::addColumn<PathWatcher::Engine>("engine");
        QTest::newRow("inotify") << PathWatcher::Engine::Inotify;
        QTest::newRow("polling") << PathWatcher::Engine::Polling;
    }
    void nothingThereIsNotWatched() {
        QFETCH(PathWatcher::Engine, engine);
        PathWatcher watcher(engine);
        QVERIFY(!watcher.AddFile(folder + "/missing"));
        QVERIFY(!watcher.AddFolder(folder + "/missing"));
        QVERIFY(!watcher.AddFolder(file)); // a file is no folder
        QVERIFY(!watcher.AddFile(folder)); // nor a folder a file
        // A refused path must leave no entry behind, or it would pass for watched.
        QVERIFY(!watcher.Watches(folder + "/missing"));
    }
};

QTEST_MAIN(tst_PathWatcher)
#include "tst_PathWatcher.moc"

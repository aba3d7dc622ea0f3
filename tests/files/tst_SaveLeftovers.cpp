/*
 * Runs a helper program that saves a file, has it killed at a named stage or after a delay, then
 * checks what the scans for leftovers remove, offer back or leave alone. Every test gets a fresh
 * document folder and a fresh cache folder, and XDG_CACHE_HOME names the latter both here and in
 * the helper, so the scans see what the killed save left. The usual path is MakeFile, SaveKilled,
 * a look at the bytes on disk, a scan, then Restore or Discard. Giving the file a second hard link
 * is what makes a save rewrite it in place instead of replacing it by rename. TYLORAN_SAVE_FILE
 * must name the helper program.
 */
#include "NativeFiles.h"
#include "files/BackupCopy.h"
#include "files/ReplacingWriter.h"
#include "files/SaveLeftovers.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A save is five pieces, so a kill at PieceWritten:2 leaves 2000 new bytes followed by 3000 old
// ones.
constexpr qint64 PieceBytes = 1000;
constexpr qint64 SaveBytes = 5000;

// The bytes save-file writes for TYLORAN_SAVE_BYTES.
QByteArray Pattern(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // Each byte depends on its index alone, so a shorter pattern is a prefix of a longer one,
    // which the check for a torn file relies on. Index 25 gives 'z', 26 gives 'a' again, and 63
    // gives a newline. No byte is ever 'O', the filler for old text, so old and new differ
    // everywhere.
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = (i % 64 == 63) ? '\n' : char('a' + i % 26);
    return bytes;
}

// Gives 0 when stat fails. Two equal results mean the same file only if they are not 0.
ino_t InodeOf(const QString& path) {
    struct stat facts {};
    return ::stat(NativePath(path).constData(), &facts) == 0 ? facts.st_ino : 0;
}

} // namespace

// What a save killed partway leaves behind, and how the next start, or the next opening of
// the file, removes it or offers it back.
class tst_SaveLeftovers : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QTemporaryDir> cache;

    QString PathOf(const QString& name) const { return folder->filePath(name); }
    // A folder that does not exist lists as empty, so this holds also when no save has made the
    // cache folder yet.
    QStringList CacheFiles() const {
        return QDir(cache->filePath(QStringLiteral("Tyloran")))
            .entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // Hidden files must be listed, since the temporary files have names starting with a dot and
    // the counts would miss them.
    QStringList FolderFiles() const {
        return QDir(folder->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // Runs save-file on path, killed at killAt; false when it could not run.
    bool SaveKilled(const QString& path, const QString& killAt, qint64 bytes = SaveBytes,
                    qint64 pieceBytes = PieceBytes, int killAfterMilliseconds = -1) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache->path());
        // With an empty killAt no stage is set, and the save runs to its end unless the timed kill
        // below stops it.
        if (!killAt.isEmpty())
            environment.insert(QStringLiteral("TYLORAN_KILL_AT"), killAt);
        environment.insert(QStringLiteral("TYLORAN_SAVE_BYTES"), QString::number(bytes));
        environment.insert(QStringLiteral("TYLORAN_PIECE_BYTES"), QString::number(pieceBytes));
        process.setProcessEnvironment(environment);
        process.start(qEnvironmentVariable("TYLORAN_SAVE_FILE"), {path, QStringLiteral("-")});
        if (!process.waitForStarted(10000))
            return false;
        // A delay of 0 kills at once; the default of -1 never does. The sleep handles no events,
        // so the process still counts as running here even if it has just ended.
        if (killAfterMilliseconds >= 0) {
            QTest::qSleep(killAfterMilliseconds);
            process.kill();
        }
        // True means only that the process ended in time, whether killed or not, so callers judge
        // the save by the bytes on disk.
        return process.waitForFinished(60000);
    }

    // The link adds a second file to the folder, which is why tests expect two files for a save in
    // place and one for a replacement.
    QString MakeFile(const QString& name, const QByteArray& bytes, bool hardLinked) {
        const QString path = PathOf(name);
        WriteBytes(path, bytes);
        if (hardLinked)
            ::link(NativePath(path).constData(),
                   NativePath(path + QStringLiteral(".link")).constData());
        return path;
    }

private Q_SLOTS:
    // Runs before each data row too, so no row sees another's leftovers. The variable set here is
    // for the scans and writers in this process; SaveKilled passes its own copy to the helper.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        cache = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache->path()));
    }
    void cleanup() {
        folder.reset();
        cache.reset();
    }

    void aFinishedSaveLeavesNothingBehind_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("replaced by rename") << false;
        QTest::newRow("rewritten in place") << true;
    }
    void aFinishedSaveLeavesNothingBehind() {
        QFETCH(bool, inPlace);
        const QString path = MakeFile(QStringLiteral("doc.txt"), "old\n", inPlace);
        QVERIFY(SaveKilled(path, QString()));
        QCOMPARE(ReadBytes(path), Pattern(SaveBytes));
        QVERIFY(CacheFiles().isEmpty());
        QCOMPARE(FolderFiles().size(), inPlace ? 2 : 1);
    }

    // A replacement leaves the old text whole until the rename, so there is nothing to offer. A
    // save in place is offered from its first written piece until it is finished, even at Synced,
    // when the new text is already whole but the copy still stands.
    void aSaveKilledAtEachStageIsCleanedOrOfferedBack_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QString>("killAt");
        QTest::addColumn<QString>("left"); // the file as the kill leaves it: old, new or torn
        QTest::addColumn<bool>("offered");
        QTest::newRow("replacement, temporary file made") << false << "TemporaryCreated"
                                                          << "old" << false;
        QTest::newRow("replacement, partly written") << false << "PieceWritten:2"
                                                     << "old" << false;
        QTest::newRow("replacement, synced") << false << "Synced"
                                             << "old" << false;
        QTest::newRow("replacement, renamed") << false << "Replaced"
                                              << "new" << false;
        QTest::newRow("in place, copy begun") << true << "BackupStarted"
                                              << "old" << false;
        QTest::newRow("in place, copy made") << true << "BackupCopied"
                                             << "old" << false;
        QTest::newRow("in place, partly written") << true << "PieceWritten:2"
                                                  << "torn" << true;
        QTest::newRow("in place, written and synced") << true << "Synced"
                                                      << "new" << true;
        QTest::newRow("in place, finished") << true << "Replaced"
                                            << "new" << false;
    }
    void aSaveKilledAtEachStageIsCleanedOrOfferedBack() {
        QFETCH(bool, inPlace);
        QFETCH(QString, killAt);
        QFETCH(QString, left);
        QFETCH(bool, offered);
        const QByteArray old(SaveBytes, 'O');
        const QString path = MakeFile(QStringLiteral("doc.txt"), old, inPlace);
        // Restore must put the old bytes back into this same file. A new file renamed over it
        // would have another inode and leave the .link name with the torn text.
        const ino_t inode = InodeOf(path);
        QVERIFY(SaveKilled(path, killAt));
        const QByteArray now = ReadBytes(path);
        if (left == QLatin1String("old"))
            QCOMPARE(now, old);
        else if (left == QLatin1String("new"))
            QCOMPARE(now, Pattern(SaveBytes));
        else
            QCOMPARE(now, Pattern(2 * PieceBytes) + old.sliced(2 * PieceBytes));
        // The kill left something: a temporary file, a copy or a note.
        QVERIFY(!CacheFiles().isEmpty() || FolderFiles().size() > (inPlace ? 2 : 1));

        // An age limit of 0 lets the scan take leftovers made just now. The result stays alive to
        // the end of the test, since holding it is what keeps the next scan from offering the same
        // save.
        SaveLeftovers found = ScanSaveLeftovers(0);
        QCOMPARE(found.Unfinished.size(), size_t(offered ? 1 : 0));
        QCOMPARE(FolderFiles().size(), inPlace ? 2 : 1);
        if (offered) {
            UnfinishedSave& save = *found.Unfinished[0];
            QCOMPARE(save.Path(), path);
            QVERIFY(save.SameFile());
            QCOMPARE(ReadBytes(PathFromNative(save.BackupPath())), old);
            // Another editor, or the same one looking again, is not offered it twice.
            QVERIFY(ScanSaveLeftovers(0).Unfinished.empty());
            save.Restore();
            QCOMPARE(ReadBytes(path), old);
            QCOMPARE(InodeOf(path), inode);
            QCOMPARE(ReadBytes(path + QStringLiteral(".link")), old);
        }
        QVERIFY2(CacheFiles().isEmpty(), qPrintable(CacheFiles().join(QLatin1Char(' '))));
    }

    // Discard is the opposite answer to Restore: the new text stays and the copy goes, together
    // with its note.
    void anUnfinishedSaveCanKeepTheFileAsItIsNow() {
        const QString path = MakeFile(QStringLiteral("doc.txt"), QByteArray(SaveBytes, 'O'), true);
        QVERIFY(SaveKilled(path, QStringLiteral("Synced")));
        SaveLeftovers found = ScanSaveLeftovers(0);
        QCOMPARE(found.Unfinished.size(), size_t(1));
        found.Unfinished[0]->Discard();
        QCOMPARE(ReadBytes(path), Pattern(SaveBytes));
        QVERIFY(CacheFiles().isEmpty());
    }

    void anUnfinishedSaveLetGoIsOfferedAgain() {
        const QString path = MakeFile(QStringLiteral("doc.txt"), QByteArray(SaveBytes, 'O'), true);
        QVERIFY(SaveKilled(path, QStringLiteral("PieceWritten:1")));
        // The result is a temporary that dies at the end of the statement, which lets go of the
        // save unanswered, so the second scan can offer it again.
        QCOMPARE(ScanSaveLeftovers(0).Unfinished.size(), size_t(1));
        QCOMPARE(ScanSaveLeftovers(0).Unfinished.size(), size_t(1));
        // The copy and its note both outlive an offer that got no answer.
        QCOMPARE(CacheFiles().size(), 2);
    }

    void openingAFileLooksOnlyAtItsOwnLeftovers() {
        const QByteArray old(SaveBytes, 'O');
        const QString mine = MakeFile(QStringLiteral("mine.txt"), old, true);
        QVERIFY(QDir().mkdir(PathOf(QStringLiteral("other"))));
        const QString other = MakeFile(QStringLiteral("other/theirs.txt"), old, true);
        QVERIFY(SaveKilled(mine, QStringLiteral("PieceWritten:1")));
        QVERIFY(SaveKilled(other, QStringLiteral("PieceWritten:1")));
        // A dead editor's temporary file with no note, as an older editor left them.
        QVERIFY(WriteBytes(PathOf(QStringLiteral(".tyloran-1x2y3z")), "half a file"));
        QVERIFY(WriteBytes(PathOf(QStringLiteral("other/.tyloran-4u5v")), "half a file"));
        SaveLeftovers found = ScanSaveLeftoversOf(mine, 0);
        QCOMPARE(found.Unfinished.size(), size_t(1));
        QCOMPARE(found.Unfinished[0]->Path(), mine);
        QVERIFY(!QFile::exists(PathOf(QStringLiteral(".tyloran-1x2y3z"))));
        QVERIFY(QFile::exists(PathOf(QStringLiteral("other/.tyloran-4u5v"))));
        // Letting go of the first offer is needed for the count below; while it was held, the full
        // scan would find only the save in the other folder.
        found.Unfinished.clear();
        SaveLeftovers rest = ScanSaveLeftovers(0);
        QCOMPARE(rest.Unfinished.size(), size_t(2));
    }

    void aRunningSaveIsLeftAlone_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("replaced by rename") << false;
        QTest::newRow("rewritten in place") << true;
    }
    void aRunningSaveIsLeftAlone() {
        QFETCH(bool, inPlace);
        const QString path = MakeFile(QStringLiteral("doc.txt"), "old\n", inPlace);
        auto writer = std::make_unique<ReplacingWriter>(path);
        writer->Write("half of the new text");
        const QStringList cacheBefore = CacheFiles();
        const QStringList folderBefore = FolderFiles();
        // In place there are a copy and its note; a replacement has only a note here, its
        // temporary file being in the document's folder.
        QCOMPARE(cacheBefore.size(), inPlace ? 2 : 1);
        // The limit of 0 means that youth does not protect these files; they must be spared
        // because their save is still running.
        const SaveLeftovers atStart = ScanSaveLeftovers(0);
        const SaveLeftovers atOpen = ScanSaveLeftoversOf(path, 0);
        QVERIFY(atStart.Unfinished.empty() && atOpen.Unfinished.empty());
        QCOMPARE(atStart.Removed + atOpen.Removed, 0);
        QCOMPARE(CacheFiles(), cacheBefore);
        QCOMPARE(FolderFiles(), folderBefore);
        writer->Commit();
        writer.reset();
        QCOMPARE(ReadBytes(path), QByteArray("half of the new text"));
        QVERIFY(CacheFiles().isEmpty());
    }

    void aLeftoverMadeAMomentAgoWaits() {
        const QString path = MakeFile(QStringLiteral("doc.txt"), "old\n", false);
        QVERIFY(SaveKilled(path, QStringLiteral("TemporaryCreated")));
        QCOMPARE(ScanSaveLeftovers(3600).Removed, 0);
        QCOMPARE(ScanSaveLeftoversOf(path, 3600).Removed, 0);
        QCOMPARE(FolderFiles().size(), 2);
        // Counts the temporary file beside the document and its note in the cache.
        QCOMPARE(ScanSaveLeftovers(0).Removed, 2);
        QCOMPARE(FolderFiles(), QStringList({QStringLiteral("doc.txt")}));
    }

    void namesNotOursAndOtherUsersFilesAreLeftAlone_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("what");
        QTest::newRow("a link named as a temporary file") << ".tyloran-abc"
                                                          << "link";
        QTest::newRow("another user's temporary file") << ".tyloran-abc"
                                                       << "other user";
        // Differs from the names that are cleaned up only in its capital letters.
        QTest::newRow("another name") << ".tyloran-ABC"
                                      << "file";
        QTest::newRow("a folder") << ".tyloran-abc"
                                  << "folder";
    }
    void namesNotOursAndOtherUsersFilesAreLeftAlone() {
        QFETCH(QString, name);
        QFETCH(QString, what);
        const QString path = MakeFile(QStringLiteral("doc.txt"), "old\n", false);
        const QString leftover = PathOf(name);
        if (what == QLatin1String("link")) {
            // The relative target resolves inside the folder, so the link leads to the real
            // document.
            QCOMPARE(::symlink("doc.txt", NativePath(leftover).constData()), 0);
        } else if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(leftover));
        } else {
            QVERIFY(WriteBytes(leftover, "x"));
            if (what == QLatin1String("other user")) {
                if (::geteuid() != 0)
                    QSKIP("needs root to give a file to another user");
                QCOMPARE(::chown(NativePath(leftover).constData(), 65534, 65534), 0);
            }
        }
        QCOMPARE(ScanSaveLeftoversOf(path, 0).Removed, 0);
        // exists() follows links, so isSymLink() is asked as well to find the link itself.
        QVERIFY(QFileInfo(leftover).exists() || QFileInfo(leftover).isSymLink());
    }

    void aCopyWithoutItsNoteIsLeftAlone() {
        // No save runs in this test, so the cache folder has to be made by hand.
        QVERIFY(QDir().mkpath(cache->filePath(QStringLiteral("Tyloran"))));
        QVERIFY(WriteBytes(cache->filePath(QStringLiteral("Tyloran/backup-Ab12Cd")), "old"));
        // A note whose text makes no sense counts as no note: its copy is neither offered nor
        // deleted, and all three files stay.
        QVERIFY(WriteBytes(cache->filePath(QStringLiteral("Tyloran/backup-Zz99Yy.save")), "torn"));
        QVERIFY(WriteBytes(cache->filePath(QStringLiteral("Tyloran/backup-Zz99Yy")), "old"));
        const SaveLeftovers found = ScanSaveLeftovers(0);
        QVERIFY(found.Unfinished.empty());
        QCOMPARE(CacheFiles().size(), 3);
    }

    void savesKilledAtRandomMomentsLeaveNoFileTornUnoffered_data() {
        aRunningSaveIsLeftAlone_data();
    }
    void savesKilledAtRandomMomentsLeaveNoFileTornUnoffered() {
        QFETCH(bool, inPlace);
        // 4194304 bytes, written below in pieces of 65536, make 64 pieces for a kill to fall
        // between.
        constexpr qint64 Bytes = 4 << 20;
        const QByteArray old(Bytes, 'O');
        const QByteArray saved = Pattern(Bytes);
        QRandomGenerator random(inPlace ? 31 : 32);
        // How long a whole save takes here, so that the kills fall all along it: the shortest of
        // a few, since a busy machine stretches some, and kills timed by those come too late.
        const QString path = PathOf(QStringLiteral("doc.txt"));
        qint64 whole = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 3; ++run) {
            QFile::remove(path);
            // link() fails when the name is taken, so a stale link would leave the new file with
            // one name and the save would no longer be in place.
            QFile::remove(path + QStringLiteral(".link"));
            MakeFile(QStringLiteral("doc.txt"), old, inPlace);
            QElapsedTimer timer;
            timer.start();
            QVERIFY(SaveKilled(path, QString(), Bytes, 64 << 10));
            // Times of 40, 25 and 31 ms give 25, and so kills after 0 to 24 ms. The floor of 5
            // keeps the range for the random delay from being empty.
            whole = qMin(whole, qMax<qint64>(timer.elapsed(), 5));
        }
        // Enough runs for a few kills to land midway however the machine's load goes.
        int killedMidway = 0;
        // Goes on past 30 runs only while fewer than five kills landed midway, and gives up at
        // 300.
        for (int run = 0; run < 30 || (killedMidway < 5 && run < 300); ++run) {
            QVERIFY(QFile::remove(path));
            QFile::remove(path + QStringLiteral(".link"));
            MakeFile(QStringLiteral("doc.txt"), old, inPlace);
            QVERIFY(SaveKilled(path, QString(), Bytes, 64 << 10, int(random.bounded(whole))));
            const QByteArray now = ReadBytes(path);
            // Neither all old nor all new, so a mix of both.
            const bool torn = now != old && now != saved;
            SaveLeftovers found = ScanSaveLeftovers(0);
            // Only a run that ended with the new text, no offer and an empty cache is taken as a
            // save the kill came too late for.
            if (!CacheFiles().isEmpty() || !found.Unfinished.empty() || now != saved)
                ++killedMidway;
            QVERIFY2(!torn || inPlace, "a replacement never tears the file");
            QVERIFY2(!torn || found.Unfinished.size() == 1, "a torn file is offered back");
            // A file that is not torn can be offered too, when the kill came after the last piece,
            // so every offer is checked and restored.
            for (auto& save : found.Unfinished) {
                QCOMPARE(ReadBytes(PathFromNative(save->BackupPath())), old);
                save->Restore();
                QCOMPARE(ReadBytes(path), old);
            }
            QCOMPARE(FolderFiles().size(), inPlace ? 2 : 1);
            QVERIFY(CacheFiles().isEmpty());
        }
        QVERIFY2(killedMidway >= 5, qPrintable(QString::number(killedMidway)));
    }
};

QTEST_GUILESS_MAIN(tst_SaveLeftovers)
#include "tst_SaveLeftovers.moc"

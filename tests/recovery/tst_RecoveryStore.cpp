/*
 * Runs recovery stores on a real temporary folder and checks which files they leave and what text
 * a later store rebuilds. A typical test feeds the same edits to a plain string and to a record,
 * then ends a block, so that record and store are destroyed as when an editor dies. A second store
 * on the same folder then lists, claims and reads the record, and the result is compared with the
 * string. Two disks, one failing and one pausing, replace the real one where timing or errors
 * matter. Writes happen on another thread, so tests call WaitForDisk or destroy the store before
 * looking at files.
 */
#include "NativeFiles.h"
#include "files/PosixFileSystem.h"
#include "platform/Failure.h"
#include "recovery/RecordFile.h"
#include "recovery/RecoveredText.h"
#include "recovery/RecoveryStore.h"
#include "text/TextBuffer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A document as the edit session would keep it: the text, and its record fed at each edit.
struct Typist {
    // Declared before Record on purpose: members are destroyed in reverse order, so the text still
    // exists while the record goes. Several tests give the record a callback that reads this
    // string.
    QString Text;
    std::unique_ptr<RecoveryRecord> Record;

    // The string and the record must get the same edit at the same offset, counted in QChars,
    // since the string is what the recovered text is compared with.
    void Insert(qint64 at, const QString& text) {
        Text.insert(at, text);
        Record->Insert(at, text);
    }
    void Remove(qint64 at, qint64 length) {
        Text.remove(at, length);
        Record->Remove(at, length);
    }
    // One edit per QChar, each at the current end, so a word reaches the record as a run of single
    // insertions, as from a keyboard. A character outside the BMP would arrive as two edits, one
    // per surrogate.
    void Type(const QString& text) {
        for (const QChar c : text)
            Insert(Text.size(), QString(c));
    }
};

mode_t ModeOf(const QByteArray& path) {
    struct stat facts {};
    // lstat reports on a link itself, not on its target. The mask drops the file type bits, and
    // mode_t(-1) cannot equal a masked mode, so a missing path fails the comparison instead of
    // matching by chance.
    return ::lstat(path.constData(), &facts) == 0 ? facts.st_mode & 07777 : mode_t(-1);
}

// A disk whose writes fail with ENOSPC from the chosen one on, until told otherwise.
class FullDisk : public RecordDisk {
public:
    // Negative means no write fails. Both counters are plain ints that the disk's thread uses in
    // Write, so a test changes FailFrom only after WaitForDisk has returned.
    int FailFrom = -1;
    int Writes = 0;
    int Create(int folder, const QByteArray& name) override {
        return RealRecordDisk().Create(folder, name);
    }
    int Write(int fd, QByteArrayView bytes, qint64 offset) override {
        // Writes is counted only while FailFrom is set, because the && stops at the first test.
        // With FailFrom 1, the first write sees 0 and passes, the second sees 1 and fails, and so
        // do the later ones until FailFrom is negative again.
        if (FailFrom >= 0 && Writes++ >= FailFrom) {
            // As a full disk takes part of a write.
            (void)RealRecordDisk().Write(fd, bytes.first(bytes.size() / 2), offset);
            return ENOSPC;
        }
        return RealRecordDisk().Write(fd, bytes, offset);
    }
    int Truncate(int fd, qint64 size) override { return RealRecordDisk().Truncate(fd, size); }
    int Sync(int fd) override { return RealRecordDisk().Sync(fd); }
    int Rename(int folder, const QByteArray& from, const QByteArray& to) override {
        return RealRecordDisk().Rename(folder, from, to);
    }
    int Remove(int folder, const QByteArray& name) override {
        return RealRecordDisk().Remove(folder, name);
    }
    int SyncFolder(int folder) override { return RealRecordDisk().SyncFolder(folder); }
};

// A disk whose writes wait while it is held, as a slow disk keeps a flush's batch queued.
class HeldDisk : public RecordDisk {
public:
    // Writes begun after this wait in Write until Release. Since Write keeps the mutex during the
    // real write, Hold itself waits for one already under way.
    void Hold() {
        const std::lock_guard lock(mutex);
        held = true;
    }
    void Release() {
        {
            // The inner block lets go of the mutex before notifying, so a woken writer does not at
            // once block on it again.
            const std::lock_guard lock(mutex);
            held = false;
        }
        released.notify_all();
    }
    int Create(int folder, const QByteArray& name) override {
        return RealRecordDisk().Create(folder, name);
    }
    int Write(int fd, QByteArrayView bytes, qint64 offset) override {
        std::unique_lock lock(mutex);
        // The predicate is checked before waiting and after each wake, so a spurious wake does not
        // let a write through and a disk that is not held does not wait.
        released.wait(lock, [this] { return !held; });
        return RealRecordDisk().Write(fd, bytes, offset);
    }
    int Truncate(int fd, qint64 size) override { return RealRecordDisk().Truncate(fd, size); }
    int Sync(int fd) override { return RealRecordDisk().Sync(fd); }
    int Rename(int folder, const QByteArray& from, const QByteArray& to) override {
        return RealRecordDisk().Rename(folder, from, to);
    }
    int Remove(int folder, const QByteArray& name) override {
        return RealRecordDisk().Remove(folder, name);
    }
    int SyncFolder(int folder) override { return RealRecordDisk().SyncFolder(folder); }

private:
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
};

} // namespace

// The store of recovery records: a folder for the user alone, records written off the
// caller's thread, held by their editor while it runs, listed and taken back by the next one,
// and removed only when asked.
class tst_RecoveryStore : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> temporary;
    QByteArray folder;
    // The test clock, in milliseconds. One object runs the whole suite and init does not reset
    // this, so time moved by one test carries into the next; compare with now, not with a fixed
    // number.
    qint64 now = 1700000000000;

    // Each call gives a new store on the same folder, which is how a test plays a second editor. A
    // test that passes its own disk declares it before the store, so the disk outlives the store
    // and its pending writes.
    std::unique_ptr<RecoveryStore> MakeStore(const RecordPolicy& policy = {},
                                             RecordDisk& disk = RealRecordDisk()) {
        auto store = std::make_unique<RecoveryStore>(folder, disk, policy);
        // The lambda reads the member at each call, so adding to now moves time for stores that
        // already exist.
        store->SetWallClock([this] { return now; });
        return store;
    }
    static RecordedDocument Untitled() {
        RecordedDocument document;
        document.Title = QStringLiteral("Untitled");
        return document;
    }
    // A document loaded from a file written now with the given bytes.
    RecordedDocument LoadedFrom(const QString& name, const QByteArray& bytes) {
        const QString path = temporary->filePath(name);
        // On a failed write the document comes back empty, without a path, and the caller's later
        // checks have to show it.
        if (!WriteBytes(path, bytes))
            return {};
        RecordedDocument document;
        document.Title = name;
        document.HasFileName = true;
        document.Path = QFile::encodeName(path);
        // Taken right after the write, so the identity is that of the file with exactly these
        // bytes; a later change to the file can be told from it.
        document.Identity = RealFileSystem().StateOf(path).Identity;
        document.StartsFromFile = true;
        document.Format = DecodeDocument(bytes).Format;
        return document;
    }
    QStringList RecordFiles() const {
        // Hidden files are included, so a leftover under a dot name would also upset the counts
        // the tests expect. A folder that does not exist gives an empty list.
        return QDir(QFile::decodeName(folder)).entryList(QDir::Files | QDir::Hidden);
    }
    // The text the next editor rebuilds from the one record left behind.
    // Fails the test when there is not that one record to take.
    RecoveredText RecoverOnly() {
        auto store = MakeStore();
        const QList<RecordSummary> left = store->LeftBehind();
        // Claims only when exactly one record is listed; several records are a failure too, since
        // the test could not tell which one it rebuilt. Null covers both a wrong count and a
        // refused claim.
        const auto claimed = left.size() == 1 ? store->Claim(left.first()) : nullptr;
        if (!claimed) {
            // QVERIFY and QCOMPARE return without a value, so they cannot be used in a function
            // that returns a text. qFail marks the test failed but does not leave it: the caller
            // goes on with the empty result. A count of 1 in the message means that the claim was
            // refused.
            QTest::qFail(qPrintable(QStringLiteral("%1 records left").arg(left.size())), __FILE__,
                         __LINE__);
            return {};
        }
        return RebuildText(claimed->Read(), RealFileSystem());
    }

private Q_SLOTS:
    void init() {
        temporary = std::make_unique<QTemporaryDir>();
        // Only the temporary folder exists at this point. The three levels below it are left for
        // the store to make, unless a test makes them first.
        folder = QFile::encodeName(temporary->path()) + "/state/Tyloran/recovery";
    }
    // Runs after each data row as well as each plain test, and removes the folder with its
    // records, so no row sees another's files.
    void cleanup() { temporary.reset(); }

    void theFolderAndItsRecordsAreTheUsersAlone() {
        // With no umask, the modes seen below must come from the store itself; otherwise a strict
        // umask in the user's shell could hide a folder created too open. The umask belongs to the
        // whole process, so it is put back at once.
        const mode_t kept = ::umask(0);
        auto store = MakeStore();
        ::umask(kept);
        QCOMPARE(ModeOf(folder), mode_t(0700));
        // The parent that the store had to create is checked too, not only the last folder.
        QCOMPARE(ModeOf(QFile::encodeName(temporary->path()) + "/state/Tyloran"), mode_t(0700));
        Typist typist{QString(), store->Open(Untitled(), 0, {})};
        typist.Type(QStringLiteral("a"));
        typist.Record->Flush();
        store->WaitForDisk();
        QCOMPARE(RecordFiles().size(), 1);
        QCOMPARE(ModeOf(folder + '/' + QFile::encodeName(RecordFiles().first())), mode_t(0600));
    }

    void aFolderOthersMayEnterIsClosedToThem() {
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        // mkpath's result depends on the umask, so the open mode is set outright. The store must
        // then tighten a folder it did not create.
        QVERIFY(::chmod(folder.constData(), 0755) == 0);
        auto store = MakeStore();
        QCOMPARE(ModeOf(folder), mode_t(0700));
    }

    void aFolderThatIsALinkOrNotTheUsersIsRefused_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("a link to a folder") << "link";
        QTest::newRow("a file") << "file";
        QTest::newRow("another user's folder") << "other";
    }
    void aFolderThatIsALinkOrNotTheUsersIsRefused() {
        QFETCH(QString, what);
        const QByteArray parent = QFile::encodeName(temporary->path()) + "/state/Tyloran";
        // Makes the parent and a real folder beside the place where the store's folder belongs,
        // but not that folder itself. The link below is relative and leads to this valid folder,
        // so a refusal is due to the link and not to a missing target.
        QVERIFY(QDir().mkpath(QFile::decodeName(parent) + QStringLiteral("/elsewhere")));
        if (what == QLatin1String("link"))
            QCOMPARE(::symlink("elsewhere", folder.constData()), 0);
        else if (what == QLatin1String("file"))
            QVERIFY(WriteBytes(QFile::decodeName(folder), "x"));
        else {
            // Changing a file's owner needs privilege, so this row is skipped for an ordinary user
            // instead of failing.
            if (::geteuid() != 0)
                QSKIP("needs root to give a folder to another user");
            QVERIFY(QDir().mkdir(QFile::decodeName(folder)));
            QCOMPARE(::chown(folder.constData(), 65534, 65534), 0);
        }
        QVERIFY_THROWS_EXCEPTION(Failure, MakeStore());
    }

    void nothingReachesTheDiskBeforeAFlush() {
        auto store = MakeStore();
        Typist typist{QString(), store->Open(Untitled(), 0, {})};
        typist.Type(QStringLiteral("hello"));
        // Waiting first makes the empty folder mean that nothing was queued, not that the disk's
        // thread was slow.
        store->WaitForDisk();
        QVERIFY(RecordFiles().isEmpty());
        QVERIFY(typist.Record->WantsFlush());
        typist.Record->Flush();
        // Checked before WaitForDisk: the record stops asking as soon as the flush has taken its
        // edits, not when they are on disk.
        QVERIFY(!typist.Record->WantsFlush());
        store->WaitForDisk();
        QCOMPARE(RecordFiles().size(), 1);
    }

    void theNextEditorRebuildsTheText_data() {
        QTest::addColumn<bool>("bound");
        QTest::newRow("untitled") << false;
        QTest::newRow("loaded from a file") << true;
    }
    void theNextEditorRebuildsTheText() {
        QFETCH(bool, bound);
        const QByteArray bytes("first line\r\nsecond line\r\n");
        const RecordedDocument document =
            bound ? LoadedFrom(QStringLiteral("doc.txt"), bytes) : Untitled();
        QString expected;
        {
            auto store = MakeStore();
            const QString start = bound ? DecodeDocument(bytes).Text : QString();
            Typist typist{start, store->Open(document, start.size(), {})};
            typist.Type(QStringLiteral("typed "));
            typist.Record->Flush();
            typist.Remove(0, 3);
            typist.Insert(2, QStringLiteral("\u6587\U0001F600"));
            typist.Record->Flush();
            now += 5000;
            typist.Type(QStringLiteral("!"));
            // Untitled, the text is now "ed", one Chinese character, a surrogate pair, a space and
            // "!", 7 QChars. Removing 2 at 7 - 3 = 4 takes the low surrogate and the space, and
            // leaves a lone high surrogate before "!". The record has to carry such a half pair
            // unchanged.
            typist.Remove(typist.Text.size() - 3, 2);
            expected = typist.Text;
            // The editor dies here: its record stays, the last edits flushed as it goes.
        }
        auto store = MakeStore();
        const QList<RecordSummary> left = store->LeftBehind();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].Document.Title, document.Title);
        QCOMPARE(left[0].Document.Path, document.Path);
        QCOMPARE(left[0].Document.Identity.has_value(), bound);
        // The clock moved after the last explicit flush and before the last edits, so this holds
        // only if the edits written as the record was destroyed brought their own time.
        QCOMPARE(left[0].LastChangeMilliseconds, now);
        QVERIFY(!left[0].Damaged);
        const auto claimed = store->Claim(left[0]);
        QVERIFY(claimed);
        const RecoveredText recovered = RebuildText(claimed->Read(), RealFileSystem());
        QCOMPARE(recovered.What, RecoveredText::Whole);
        QCOMPARE(recovered.Text(), expected);
    }

    void aLivingEditorsRecordIsNeitherListedNorTaken() {
        auto living = MakeStore();
        Typist typist{QString(), living->Open(Untitled(), 0, {})};
        typist.Type(QStringLiteral("mine"));
        typist.Record->Flush();
        living->WaitForDisk();
        auto other = MakeStore();
        QVERIFY(other->LeftBehind().isEmpty());
        // A summary made by hand from the file's name gets past the empty listing, so Claim itself
        // must refuse a record in use. Both stores live in this one process: a lock owned by the
        // process, as classic fcntl locks are, would not keep them apart.
        RecordSummary guessed;
        guessed.Names = {QFile::encodeName(RecordFiles().first())};
        QVERIFY(!other->Claim(guessed));
    }

    void twoEditorsNeverTakeTheSameRecord() {
        {
            auto dead = MakeStore();
            Typist typist{QString(), dead->Open(Untitled(), 0, {})};
            typist.Type(QStringLiteral("lost?"));
        }
        auto first = MakeStore();
        auto second = MakeStore();
        // Both list before either claims, so the second store holds a summary that has gone stale
        // by the time it uses it. Claim must then return null, and a new listing must leave out
        // the record while taken is still held.
        const QList<RecordSummary> seenByFirst = first->LeftBehind();
        const QList<RecordSummary> seenBySecond = second->LeftBehind();
        QCOMPARE(seenByFirst.size(), 1);
        QCOMPARE(seenBySecond.size(), 1);
        const auto taken = first->Claim(seenByFirst[0]);
        QVERIFY(taken);
        QVERIFY(!second->Claim(seenBySecond[0]));
        QVERIFY(second->LeftBehind().isEmpty());
    }

    void aRecordIsRemovedOnlyWhenDiscarded() {
        {
            auto store = MakeStore();
            Typist typist{QString(), store->Open(Untitled(), 0, {})};
            typist.Type(QStringLiteral("keep me"));
            typist.Record->Flush();
        }
        QCOMPARE(RecordFiles().size(), 1);
        {
            auto store = MakeStore();
            // Taken and let go: still there for the next editor.
            QVERIFY(store->Claim(store->LeftBehind().value(0)));
        }
        QCOMPARE(RecordFiles().size(), 1);
        auto store = MakeStore();
        // value(0) gives a default summary when the list is empty, where indexing would assert.
        auto claimed = store->Claim(store->LeftBehind().value(0));
        QVERIFY(claimed);
        claimed->Discard();
        store->WaitForDisk();
        QVERIFY(RecordFiles().isEmpty());
    }

    void aDiscardedRecordLeavesNothing() {
        auto store = MakeStore();
        Typist typist{QString(), store->Open(Untitled(), 0, {})};
        typist.Type(QStringLiteral("saved"));
        typist.Record->Flush();
        // Discarded without waiting, so the flush before it may still be queued. The edits and the
        // flush after it, and the record's destruction, which otherwise writes what is left, must
        // not bring the file back.
        typist.Record->Discard();
        typist.Type(QStringLiteral(" and more"));
        typist.Record->Flush();
        typist.Record.reset();
        store->WaitForDisk();
        QVERIFY(RecordFiles().isEmpty());
    }

    void aLongLogGivesWayToASnapshot() {
        RecordPolicy policy;
        policy.SnapshotSlack = 100;
        QString expected;
        {
            auto store = MakeStore(policy);
            Typist typist;
            // Assigned after typist is declared, because the callback refers to typist and reads
            // its text as it is when called, not as it was at Open.
            typist.Record =
                store->Open(Untitled(), 0, [&typist] { return TextSlice(typist.Text); });
            // Each round adds 5 characters and removes 4, so the text grows by 1. After 50 rounds
            // 250 characters have been typed, yet only 50 remain: a log far longer than its text,
            // flushed each time so that the slack of 100 is soon passed.
            for (int i = 0; i < 50; ++i) {
                typist.Type(QStringLiteral("word "));
                typist.Remove(0, 4);
                typist.Record->Flush();
            }
            store->WaitForDisk();
            expected = typist.Text;
            const QStringList files = RecordFiles();
            // Exactly one file: the generation that a snapshot replaces must be gone once the disk
            // has caught up.
            QCOMPARE(files.size(), 1);
            // A later generation than the first.
            QVERIFY2(ParseRecordName(QFile::encodeName(files.first()))->second > 0,
                     qPrintable(files.first()));
            QVERIFY(QFileInfo(QFile::decodeName(folder) + '/' + files.first()).size() < 400);
        }
        const RecoveredText recovered = RecoverOnly();
        QCOMPARE(recovered.What, RecoveredText::Whole);
        QCOMPARE(recovered.Text(), expected);
    }

    // A snapshot is the buffer's pieces, which the disk's thread encodes later: the text as it
    // was at the flush, however the buffer is edited in place meanwhile.
    void aSnapshotIsTheTextAtItsFlushThoughTheBufferIsEditedBeforeItIsWritten_data() {
        QTest::addColumn<QString>("start");
        QTest::newRow("the text a record starts from, handed over") << "handed over";
        QTest::newRow("the text a record starts from, taken at its first flush") << "taken";
        QTest::newRow("a snapshot after a long log") << "long log";
    }
    void aSnapshotIsTheTextAtItsFlushThoughTheBufferIsEditedBeforeItIsWritten() {
        QFETCH(QString, start);
        // The edits after the flush stay a log; the forty before it do not.
        RecordPolicy policy;
        policy.SnapshotSlack = 250;
        HeldDisk disk;
        // The text is 35 QChars, kept in small pieces, and mixes characters that fit in Latin-1
        // with one that does not, so that later edits can change what a piece has to hold.
        TextBuffer buffer(QStringLiteral("caf\u00e9 one\ntwo \u6587 three\nfour five six\n"), 8);
        QString expected;
        {
            auto store = MakeStore(policy, disk);
            const auto slice = [&buffer] { return buffer.Slice(0, buffer.Length()); };
            std::unique_ptr<RecoveryRecord> record =
                start == "taken" ? store->Open(Untitled(), buffer.Length(), slice)
                                 : store->Open(Untitled(), buffer.Length(), slice, slice());
            // Asks for a flush before any edit, since the starting text is not in a file and has
            // to be written.
            QVERIFY(record->WantsFlush());
            // From here to Release there is no QVERIFY or QCOMPARE: they return on failure, and
            // the store would be destroyed while its write still waits for a release that no
            // longer comes.
            disk.Hold();
            if (start == "long log") {
                // A batch held on the disk, and far more log than text after it: the next
                // flush takes a snapshot, which waits its turn behind the batch.
                record->Insert(0, QStringLiteral("a"));
                buffer.Insert(0, u"a");
                record->Flush();
                // Each round puts in 3 characters and takes them out again, so the log grows while
                // the text stays as it was.
                for (int i = 0; i < 40; ++i) {
                    buffer.Insert(3, u"xyz");
                    record->Insert(3, QStringLiteral("xyz"));
                    buffer.Remove(3, 3);
                    record->Remove(3, 3);
                }
            }
            record->Flush();
            // Each piece edited in place, one piece replaced, a piece widened and one narrowed.
            const auto edit = [&](qint64 at, qint64 length, const QString& text) {
                buffer.Remove(at, length);
                record->Remove(at, length);
                buffer.Insert(at, text);
                record->Insert(at, text);
            };
            // Each edit swaps one character for one, so the length stays 35, or 36 after the long
            // log, and the loop changes 7 places, 0 to 30. Had the queued snapshot shared storage
            // with the live buffer, these marks would show up in it and the log would then be
            // applied to the wrong text.
            for (qint64 at = 0; at + 2 < buffer.Length(); at += 5)
                edit(at, 1, QStringLiteral("#"));
            edit(9, 1, QStringLiteral("\u4e2d"));
            edit(14, 1, QStringLiteral("-"));
            edit(0, 8, QStringLiteral("new start "));
            // Must come before WaitForDisk, which would otherwise wait for a write that cannot go
            // on.
            disk.Release();
            record->Flush();
            store->WaitForDisk();
            expected = buffer.Text();
        }
        const RecoveredText recovered = RecoverOnly();
        QCOMPARE(recovered.What, RecoveredText::Whole);
        QCOMPARE(recovered.Text(), expected);
    }

    // A paste, an undo or a reload hands the record the buffer's pieces: a long run is kept as
    // they are and written as their text, between the typing before and after it.
    void aLongInsertionGivenAsPiecesIsRecordedAsItsText() {
        QString pasted;
        for (int i = 0; i < 900; ++i)
            pasted += QStringLiteral("caf\u00e9 \u6587 \U0001F600 %1\n").arg(i);
        // Each line is 11 QChars plus its number's digits: 900 * 11 + 2590 = 12490, just over
        // 12288. Fewer lines could fall short of a long run, and this check would say so.
        QVERIFY(pasted.size() > 4096 * 3);
        TextBuffer source(pasted, 7); // pieces cut anywhere, a pair too
        QString expected;
        {
            auto store = MakeStore();
            Typist typist{QString(), store->Open(Untitled(), 0, {})};
            typist.Type(QStringLiteral("before "));
            // The string and the record are edited separately here, because Typist's Insert would
            // pass the paste on as a QString and not as pieces.
            typist.Text.insert(3, pasted);
            typist.Record->Insert(3, source.Slice(0, source.Length()));
            typist.Type(QStringLiteral(" after"));
            typist.Remove(1, 1);
            typist.Record->Flush();
            store->WaitForDisk();
            expected = typist.Text;
        }
        const RecoveredText recovered = RecoverOnly();
        QCOMPARE(recovered.What, RecoveredText::Whole);
        QCOMPARE(recovered.Text(), expected);
    }

    void theFileLoadedCanChangeOrGo_data() {
        // The file written below has 8 bytes, so a limit of 0 makes it too large to copy and 1 <<
        // 20 lets it be copied. Only a file that was not copied and changes after the crash loses
        // the text; while the editor lives, it can still write the whole text instead.
        QTest::addColumn<qint64>("largestCopied");
        QTest::addColumn<QString>("when"); // the file changes: "before the first flush",
                                           // "after the crash", or never
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("unchanged, copied") << qint64(1 << 20) << "never" << false << true;
        QTest::newRow("unchanged, too large to copy") << qint64(0) << "never" << false << true;
        QTest::newRow("changed after the crash, copied")
            << qint64(1 << 20) << "after the crash" << false << true;
        QTest::newRow("deleted after the crash, copied")
            << qint64(1 << 20) << "after the crash" << true << true;
        QTest::newRow("changed after the crash, too large to copy")
            << qint64(0) << "after the crash" << false << false;
        QTest::newRow("deleted after the crash, too large to copy")
            << qint64(0) << "after the crash" << true << false;
        QTest::newRow("changed before the first flush")
            << qint64(1 << 20) << "before the first flush" << false << true;
        QTest::newRow("changed while typing, too large to copy")
            << qint64(0) << "while typing" << false << true;
        QTest::newRow("deleted while typing, too large to copy")
            << qint64(0) << "while typing" << true << true;
    }
    void theFileLoadedCanChangeOrGo() {
        QFETCH(qint64, largestCopied);
        QFETCH(QString, when);
        QFETCH(bool, deleted);
        QFETCH(bool, rebuilt);
        RecordPolicy policy;
        policy.LargestFileCopied = largestCopied;
        const QByteArray bytes("one\ntwo\n");
        const RecordedDocument document = LoadedFrom(QStringLiteral("doc.txt"), bytes);
        const QString path = QFile::decodeName(document.Path);
        // A QVERIFY that fails in here returns only from the lambda; the test is marked failed but
        // goes on. The new content also differs from the original in length.
        const auto change = [&] {
            if (deleted)
                QVERIFY(QFile::remove(path));
            else
                QVERIFY(WriteBytes(path, "another program's\n"));
        };
        QString expected;
        {
            auto store = MakeStore(policy);
            Typist typist{DecodeDocument(bytes).Text, nullptr};
            typist.Record = store->Open(document, typist.Text.size(),
                                        [&typist] { return TextSlice(typist.Text); });
            typist.Insert(4, QStringLiteral("and "));
            if (when == QLatin1String("before the first flush"))
                change();
            typist.Record->Flush();
            store->WaitForDisk();
            // The disk's thread has seen the change: the next flush brings the text.
            QCOMPARE(typist.Record->WantsFlush(), when == QLatin1String("before the first flush"));
            typist.Type(QStringLiteral("three"));
            if (when == QLatin1String("while typing"))
                change();
            typist.Record->Flush();
            store->WaitForDisk();
            // The file changed after the record had come to rely on it. The flush just written
            // shows this to the disk's thread, so the record asks again, and the next flush can
            // bring the text while the editor still has it.
            QCOMPARE(typist.Record->WantsFlush(), when == QLatin1String("while typing"));
            typist.Record->Flush();
            expected = typist.Text;
        }
        if (when == QLatin1String("after the crash"))
            change();
        const RecoveredText recovered = RecoverOnly();
        // Without a copy or the original file, the logged edits have nothing to apply to, so
        // FileChanged is expected instead of a wrong text.
        QCOMPARE(recovered.What, rebuilt ? RecoveredText::Whole : RecoveredText::FileChanged);
        if (rebuilt)
            QCOMPARE(recovered.Text(), expected);
    }

    void aFailedWriteIsCutBackAndTheTextKept_data() {
        QTest::addColumn<int>("failing");
        // A batch goes out as its operations, then its header.
        QTest::newRow("the operations") << 0;
        QTest::newRow("the header") << 1;
    }
    void aFailedWriteIsCutBackAndTheTextKept() {
        QFETCH(int, failing);
        FullDisk disk;
        QString expected;
        {
            auto store = MakeStore({}, disk);
            Typist typist;
            typist.Record =
                store->Open(Untitled(), 0, [&typist] { return TextSlice(typist.Text); });
            typist.Type(QStringLiteral("before "));
            typist.Record->Flush();
            store->WaitForDisk();
            // Set once the first batch is on disk. Writes is still 0, so the value is just
            // failing: 0 stops the next batch at its first write, 1 lets that pass and stops the
            // second.
            disk.FailFrom = disk.Writes + failing;
            typist.Type(QStringLiteral("during "));
            typist.Record->Flush();
            store->WaitForDisk();
            QCOMPARE(typist.Record->LastError(), ENOSPC);
            disk.FailFrom = -1;
            typist.Type(QStringLiteral("after"));
            typist.Record->Flush();
            // The text includes "during ", whose write failed, so a Whole result needs those edits
            // written again after the error and the half-written bytes kept out of the reading.
            expected = typist.Text;
        }
        const RecoveredText recovered = RecoverOnly();
        QCOMPARE(recovered.What, RecoveredText::Whole);
        QCOMPARE(recovered.Text(), expected);
    }

    void aTornRecordRecoversItsWholeBatchesAndSaysSo() {
        {
            auto store = MakeStore();
            Typist typist{QString(), store->Open(Untitled(), 0, {})};
            typist.Type(QStringLiteral("kept"));
            typist.Record->Flush();
            // Left unflushed, so it is written when the record is destroyed and forms a second
            // batch after "kept".
            typist.Type(QStringLiteral(" torn"));
        }
        const QByteArray path = folder + '/' + QFile::encodeName(RecordFiles().first());
        // Cutting 2 bytes damages only the last batch. Most of its bytes are still there, but a
        // batch counts whole or not at all, so the result is "kept" without any part of " torn".
        QCOMPARE(::truncate(path.constData(), QFileInfo(QFile::decodeName(path)).size() - 2), 0);
        auto store = MakeStore();
        const QList<RecordSummary> left = store->LeftBehind();
        QCOMPARE(left.size(), 1);
        // The damage is already known from the listing, before the record is claimed and read.
        QVERIFY(left[0].Damaged);
        const RecoveredText recovered =
            RebuildText(store->Claim(left[0])->Read(), RealFileSystem());
        QCOMPARE(recovered.What, RecoveredText::Partial);
        QCOMPARE(recovered.Text(), QStringLiteral("kept"));
    }

    void recordsAreListedLastChangedFirst() {
        for (const char* title : {"older", "newer"}) {
            auto store = MakeStore();
            RecordedDocument document = Untitled();
            document.Title = QString::fromLatin1(title);
            Typist typist{QString(), store->Open(document, 0, {})};
            typist.Type(QStringLiteral("x"));
            // Sets the two records 1000 ms apart, so their order cannot rest on a tie.
            now += 1000;
        }
        auto store = MakeStore();
        const QList<RecordSummary> left = store->LeftBehind();
        QCOMPARE(left.size(), 2);
        QCOMPARE(left[0].Document.Title, QStringLiteral("newer"));
        QCOMPARE(left[1].Document.Title, QStringLiteral("older"));
    }

    void onlyTheUsersOwnRecordFilesAreRead_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("a link named as a record") << "link";
        QTest::newRow("another user's file") << "other";
        QTest::newRow("a file of another name") << "name";
    }
    void onlyTheUsersOwnRecordFilesAreRead() {
        QFETCH(QString, what);
        {
            auto store = MakeStore();
            Typist typist{QString(), store->Open(Untitled(), 0, {})};
            typist.Type(QStringLiteral("x"));
        }
        const QByteArray real = folder + '/' + QFile::encodeName(RecordFiles().first());
        const QByteArray elsewhere = QFile::encodeName(temporary->path()) + "/elsewhere";
        // The valid record is moved out of the folder but stays on the same file system, which
        // rename needs. Each row brings it back with one thing wrong, the link, the owner or the
        // name, so its content cannot be why it is not listed.
        QCOMPARE(::rename(real.constData(), elsewhere.constData()), 0);
        if (what == QLatin1String("link")) {
            QCOMPARE(::symlink(elsewhere.constData(), real.constData()), 0);
        } else if (what == QLatin1String("other")) {
            if (::geteuid() != 0)
                QSKIP("needs root to give a file to another user");
            QCOMPARE(::rename(elsewhere.constData(), real.constData()), 0);
            QCOMPARE(::chown(real.constData(), 65534, 65534), 0);
        } else {
            QCOMPARE(::rename(elsewhere.constData(), QByteArray(real + ".old").constData()), 0);
        }
        auto store = MakeStore();
        QVERIFY(store->LeftBehind().isEmpty());
    }
};

// Starts a QCoreApplication without a GUI, so the tests run with no display. The moc output is
// included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_RecoveryStore)
#include "tst_RecoveryStore.moc"

#include "FakeContent.h"
#include "NativeFiles.h"
#include "files/Document.h"
#include "files/FileWatch.h"
#include "files/PosixFileSystem.h"
#include "files/ReloadedText.h"
#include "platform/MessageStyle.h"
#include "platform/NativePath.h"
#include "text/TextView.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Generous: a loaded machine delivers file-system events late.
constexpr int Patience = 10000;

bool GoOn(qint64) {
    return true;
}

// Another program's way of changing a file; false when it could not.
using Change = bool (*)(const QString& path);

bool Rewrite(const QString& path) {
    return WriteBytes(path, "theirs, rewritten\n");
}
// As the system names the file: QFile would turn a name that is not UTF-8 into another.
bool Append(const QString& path) {
    const int handle = ::open(NativePath(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const bool written = handle >= 0 && ::write(handle, "another line\n", 13) == 13;
    return handle >= 0 && ::close(handle) == 0 && written;
}
bool RenameOver(const QString& path) {
    const QString other = path + QStringLiteral(".new");
    return WriteBytes(other, "theirs, renamed over\n") &&
           ::rename(NativePath(other).constData(), NativePath(path).constData()) == 0;
}
bool LinkUnderAnotherName(const QString& path) {
    return ::link(NativePath(path).constData(),
                  NativePath(path + QStringLiteral(".link")).constData()) == 0;
}
bool Delete(const QString& path) {
    return ::unlink(NativePath(path).constData()) == 0;
}
bool MoveAway(const QString& path) {
    const QByteArray folder = NativePath(path) + ".moved";
    const QByteArray moved = folder + "/file";
    return ::mkdir(folder.constData(), 0700) == 0 &&
           ::rename(NativePath(path).constData(), moved.constData()) == 0;
}
bool DeleteAndCreate(const QString& path) {
    return Delete(path) && WriteBytes(path, "theirs, created anew\n");
}

// The old file lives on under its other name, and its own watch with it.
bool LinkAndRenameOver(const QString& path) {
    return LinkUnderAnotherName(path) && RenameOver(path);
}

// Changes that leave what the watch compares as it was.
bool TouchAnotherFile(const QString& path) {
    return WriteBytes(path + QStringLiteral(".other"), "another file\n");
}
bool ChangePermissions(const QString& path) {
    return QFile::setPermissions(path, QFileDevice::ReadOwner);
}

// The file system itself, whose commits let the event loop run before the document hears of
// the file written, as a save that draws the window meanwhile would.
class CommitRunsEvents : public PosixFileSystem {
public:
    std::function<void()> AfterCommit;

    std::unique_ptr<FileWriter> ReplaceFile(const QString& path) override {
        return std::make_unique<Writer>(PosixFileSystem::ReplaceFile(path), *this);
    }

private:
    class Writer : public FileWriter {
    public:
        Writer(std::unique_ptr<FileWriter> writer, CommitRunsEvents& files)
            : writer(std::move(writer)), files(files) {}
        void Write(QByteArrayView piece) override { writer->Write(piece); }
        void Restart() override { writer->Restart(); }
        FileIdentity Commit() override {
            const FileIdentity written = writer->Commit();
            if (files.AfterCommit)
                files.AfterCommit();
            return written;
        }

    private:
        std::unique_ptr<FileWriter> writer;
        CommitRunsEvents& files;
    };
};

// A view as the document's content, as the window's text area is.
class ViewContent : public DocumentContent {
public:
    explicit ViewContent(TextView& view) : view(view) {}
    const TextBuffer& TextToSave() const override { return view.Buffer(); }
    void SetText(QString text) override { view.SetText(std::move(text)); }
    void SetBuffer(TextBuffer text) override { view.SetBuffer(std::move(text)); }
    bool IsEmpty() const override { return view.IsEmpty(); }

private:
    TextView& view;
};

} // namespace

Q_DECLARE_METATYPE(Change)

// The watch of the bound file with real files: what each kind of change by another program
// tells, what it does not, and when.
class tst_FileWatch : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> folder;
    QString path;
    std::unique_ptr<CommitRunsEvents> disk;
    std::unique_ptr<FakeContent> text;
    std::unique_ptr<Document> document;
    std::unique_ptr<FileWatch> watch;

    void LoadAndWatch(const QByteArray& bytes) {
        QVERIFY(WriteBytes(path, bytes));
        QCOMPARE(document->Load(path, QStringLiteral("watched.txt"), GoOn).What,
                 LoadResult::Loaded);
        watch->Start();
        QVERIFY(!watch->Pending());
    }

    // Waits for the watch to look at the path after what it heard.
    static bool LookedAgain(QSignalSpy& looked) {
        return QTest::qWaitFor([&] { return !looked.isEmpty(); }, Patience);
    }

    std::optional<ChangeNotice> NoticeOnceTold() {
        if (!QTest::qWaitFor([&] { return watch->Pending(); }, Patience))
            return std::nullopt;
        return watch->TakeNotice(true, false);
    }

private Q_SLOTS:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        path = folder->filePath(QStringLiteral("watched.txt"));
        disk = std::make_unique<CommitRunsEvents>();
        text = std::make_unique<FakeContent>();
        document = std::make_unique<Document>(*text, *disk);
        watch = std::make_unique<FileWatch>(*document, *disk);
    }

    void cleanup() {
        watch.reset();
        document.reset();
        RemoveTreeContent(folder->path()); // names QTemporaryDir cannot give the system
    }

    // The watched file at a name: as UTF-8, or with bytes that are not, in its own name or its
    // folder's.
    void WatchAt(const QByteArray& name) {
        const qsizetype slash = name.lastIndexOf('/');
        if (slash > 0) {
            const QByteArray folderName = NativePath(folder->path()) + '/' + name.left(slash);
            QVERIFY(::mkdir(folderName.constData(), 0700) == 0);
        }
        path = PathFromNative(QByteArray(NativePath(folder->path()) + '/' + name));
    }

    void eachChangeByAnotherProgramIsToldAsItsKind_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<Change>("change");
        QTest::addColumn<FileChangeKind>("kind");
        const struct {
            const char* Label;
            QByteArray Name;
        } names[] = {
            {"", "watched.txt"},
            {", a name not UTF-8", "caf\xe9.txt"},
            {", in a folder whose name is not UTF-8", "d\xe9j\xe0/caf\xc3\xa9.txt"},
        };
        for (const auto& named : names) {
            const auto row = [&named](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(QLatin1String(what) + QLatin1String(named.Label)))
                       << named.Name;
            };
            row("written in place") << Change(Rewrite) << FileChangeKind::ChangedInPlace;
            row("appended to") << Change(Append) << FileChangeKind::ChangedInPlace;
            row("renamed over") << Change(RenameOver) << FileChangeKind::Replaced;
            row("deleted") << Change(Delete) << FileChangeKind::Gone;
            row("moved away") << Change(MoveAway) << FileChangeKind::Gone;
        }
    }
    void eachChangeByAnotherProgramIsToldAsItsKind() {
        QFETCH(QByteArray, name);
        QFETCH(Change, change);
        QFETCH(FileChangeKind, kind);
        WatchAt(name);
        LoadAndWatch("mine\n");
        QSignalSpy pending(watch.get(), &FileWatch::NoticePending);
        QVERIFY(change(path));
        const std::optional<ChangeNotice> notice = NoticeOnceTold();
        QVERIFY(notice);
        QCOMPARE(notice->Kind, kind);
        QCOMPARE(pending.count(), 1);
        // The save-time question still compares with the file loaded.
        QVERIFY(document->ChangeOnDisk(path) != Document::DiskChange::None);
    }

    void changesOfNothingComparedAreNotTold_data() {
        QTest::addColumn<Change>("change");
        QTest::newRow("another file in the folder") << Change(TouchAnotherFile);
        QTest::newRow("the permissions") << Change(ChangePermissions);
        QTest::newRow("another link to it") << Change(LinkUnderAnotherName);
    }
    void changesOfNothingComparedAreNotTold() {
        QFETCH(Change, change);
        LoadAndWatch("mine\n");
        QSignalSpy looked(watch.get(), &FileWatch::Looked);
        QVERIFY(change(path));
        QVERIFY(LookedAgain(looked));
        QVERIFY(!watch->Pending());
        QVERIFY(!watch->TakeNotice(true, false));
    }

    // After the file's own watch lost the file (a new one renamed over it, or it was deleted
    // and made again), a write in place, which the folder's watch does not hear, is heard.
    void theFileMadeAnewIsWatchedAgain_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<Change>("change");
        QTest::newRow("renamed over") << QByteArray("watched.txt") << Change(RenameOver);
        QTest::newRow("renamed over, the old file linked elsewhere")
            << QByteArray("watched.txt") << Change(LinkAndRenameOver);
        QTest::newRow("deleted and created")
            << QByteArray("watched.txt") << Change(DeleteAndCreate);
        QTest::newRow("renamed over, a name not UTF-8")
            << QByteArray("caf\xe9.txt") << Change(RenameOver);
        QTest::newRow("deleted and created, a name not UTF-8")
            << QByteArray("caf\xe9.txt") << Change(DeleteAndCreate);
    }
    void theFileMadeAnewIsWatchedAgain() {
        QFETCH(QByteArray, name);
        QFETCH(Change, change);
        WatchAt(name);
        LoadAndWatch("mine\n");
        QVERIFY(change(path));
        const std::optional<ChangeNotice> first = NoticeOnceTold();
        QVERIFY(first);
        QVERIFY(OffersReload(first->Kind));
        watch->Answered();
        QVERIFY(!watch->Pending());
        QVERIFY(Append(path));
        const std::optional<ChangeNotice> next = NoticeOnceTold();
        QVERIFY(next);
        QCOMPARE(next->Kind, FileChangeKind::ChangedInPlace);
    }

    void aFileThatComesBackIsToldAsChangedAfterItsDeletion() {
        LoadAndWatch("mine\n");
        QVERIFY(Delete(path));
        const std::optional<ChangeNotice> gone = NoticeOnceTold();
        QVERIFY(gone);
        QCOMPARE(gone->Kind, FileChangeKind::Gone);
        watch->Answered();
        QVERIFY(WriteBytes(path, "back again\n"));
        const std::optional<ChangeNotice> back = NoticeOnceTold();
        QVERIFY(back);
        QCOMPARE(back->Kind, FileChangeKind::Replaced);
    }

    // Where the path is a link, the file comes back in the folder of the file it names.
    void aLinkedFileIsWatchedInItsOwnFolder() {
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("real")));
        const QString target = folder->filePath(QStringLiteral("real/watched.txt"));
        QVERIFY(WriteBytes(target, "mine\n"));
        QVERIFY(QFile::link(target, path));
        QCOMPARE(document->Load(path, QStringLiteral("watched.txt"), GoOn).What,
                 LoadResult::Loaded);
        watch->Start();
        QVERIFY(Delete(target));
        const std::optional<ChangeNotice> gone = NoticeOnceTold();
        QVERIFY(gone);
        QCOMPARE(gone->Kind, FileChangeKind::Gone);
        watch->Answered();
        QVERIFY(WriteBytes(target, "back again\n"));
        const std::optional<ChangeNotice> back = NoticeOnceTold();
        QVERIFY(back);
        QCOMPARE(back->Kind, FileChangeKind::Replaced);
    }

    // Qt's watcher cannot name such a file, but its folder's watch hears a save by rename.
    void aFileNamedByBytesThatAreNotUtf8IsWatchedThroughItsFolder() {
        path = folder->path() + QLatin1Char('/') + PathFromNative("caf\xe9.txt");
        LoadAndWatch("mine\n");
        QVERIFY(RenameOver(path));
        const std::optional<ChangeNotice> notice = NoticeOnceTold();
        QVERIFY(notice);
        QCOMPARE(notice->Kind, FileChangeKind::Replaced);
        RemoveTreeContent(folder->path());
    }

    void theEditorsOwnSaveIsNotTold_data() {
        QTest::addColumn<bool>("linked");
        QTest::newRow("renamed into place") << false;
        // A second link makes the save write the file in place, behind a backup copy.
        QTest::newRow("written in place") << true;
    }
    void theEditorsOwnSaveIsNotTold() {
        QFETCH(bool, linked);
        LoadAndWatch("mine\n");
        if (linked)
            QVERIFY(LinkUnderAnotherName(path));
        QSignalSpy looked(watch.get(), &FileWatch::Looked);
        text->Text = QStringLiteral("mine, saved\n");
        QCOMPARE(document->Write(path, QStringLiteral("watched.txt")).What, SaveResult::Saved);
        QVERIFY(LookedAgain(looked));
        QVERIFY(!watch->Pending());
        // Still watched: the next change by another program is told.
        QVERIFY(Append(path));
        const std::optional<ChangeNotice> notice = NoticeOnceTold();
        QVERIFY(notice);
        QCOMPARE(notice->Kind, FileChangeKind::ChangedInPlace);
    }

    // The event loop may run inside a save, after the file is written and before the document
    // holds its identity; what the watch hears then must not reach the user.
    void aSaveHeardBeforeItEndsIsNotTold() {
        LoadAndWatch("mine\n");
        QSignalSpy looked(watch.get(), &FileWatch::Looked);
        int told = 0;
        connect(watch.get(), &FileWatch::NoticePending, this, [&] {
            if (watch->TakeNotice(true, false))
                ++told;
        });
        bool heard = false;
        disk->AfterCommit = [&] { heard = LookedAgain(looked); };
        text->Text = QStringLiteral("mine, saved\n");
        watch->Suspend();
        QCOMPARE(document->Write(path, QStringLiteral("watched.txt")).What, SaveResult::Saved);
        watch->Resume();
        QVERIFY(heard);
        QCOMPARE(told, 0);
        QVERIFY(!watch->Pending());
    }

    void aSaveUnderAnotherNameWatchesTheNewFile() {
        LoadAndWatch("mine\n");
        const QString other = folder->filePath(QStringLiteral("other.txt"));
        watch->Suspend();
        QCOMPARE(document->Write(other, QStringLiteral("other.txt")).What, SaveResult::Saved);
        watch->Resume();
        QSignalSpy looked(watch.get(), &FileWatch::Looked);
        QVERIFY(RenameOver(path)); // heard by the folder's watch, which the new file shares
        QVERIFY(LookedAgain(looked));
        QVERIFY(!watch->Pending());
        QVERIFY(Append(other));
        const std::optional<ChangeNotice> notice = NoticeOnceTold();
        QVERIFY(notice);
        QCOMPARE(notice->Kind, FileChangeKind::ChangedInPlace);
    }

    // A log written to once a second: one question, however many lines arrive before it is
    // answered; the line after the answer asks again.
    void aFileAppendedToAgainAndAgainRaisesOneQuestionUntilAnswered() {
        LoadAndWatch("line 1\n");
        QSignalSpy pending(watch.get(), &FileWatch::NoticePending);
        QSignalSpy looked(watch.get(), &FileWatch::Looked);
        QVERIFY(Append(path));
        QVERIFY(QTest::qWaitFor([&] { return watch->Pending(); }, Patience));
        QVERIFY(Append(path)); // before the window could tell it
        QVERIFY(watch->TakeNotice(true, false));
        for (int line = 0; line < 3; ++line) {
            looked.clear();
            QVERIFY(Append(path));
            QVERIFY(LookedAgain(looked));
            QVERIFY(!watch->TakeNotice(true, false));
        }
        QCOMPARE(pending.count(), 1);
        watch->Answered();
        QVERIFY(!watch->Pending());
        QCOMPARE(pending.count(), 1);
        QVERIFY(Append(path));
        QVERIFY(QTest::qWaitFor([&] { return pending.count() == 2; }, Patience));
        QVERIFY(watch->TakeNotice(true, false));
    }

    // The user answers for the file as it is then, a line not yet heard of included.
    void anAnswerCoversAChangeNotYetHeard() {
        LoadAndWatch("line 1\n");
        QVERIFY(Append(path));
        QVERIFY(NoticeOnceTold());
        QSignalSpy looked(watch.get(), &FileWatch::Looked);
        QVERIFY(Append(path));
        watch->Answered();
        QVERIFY(!watch->Pending());
        looked.clear();
        QVERIFY(LookedAgain(looked));
        QVERIFY(!watch->Pending());
    }

    void aNoticeWaitsWhileTheWindowIsInactiveOrAQuestionIsOpen() {
        LoadAndWatch("mine\n");
        QVERIFY(Append(path));
        QVERIFY(QTest::qWaitFor([&] { return watch->Pending(); }, Patience));
        QVERIFY(!watch->TakeNotice(false, false));
        QVERIFY(!watch->TakeNotice(true, true));
        QVERIFY(watch->Pending());
        watch->Suspend(); // a save under way
        QVERIFY(!watch->TakeNotice(true, false));
        watch->Resume();
        const std::optional<ChangeNotice> notice = watch->TakeNotice(true, false);
        QVERIFY(notice);
        QCOMPARE(notice->Kind, FileChangeKind::ChangedInPlace);
    }

    void aChangeUndoneBeforeItIsToldIsNotTold() {
        LoadAndWatch("mine\n");
        const QString aside = folder->filePath(QStringLiteral("aside.txt"));
        QVERIFY(QFile::rename(path, aside));
        QVERIFY(QTest::qWaitFor([&] { return watch->Pending(); }, Patience));
        QVERIFY(QFile::rename(aside, path));
        QVERIFY(!watch->TakeNotice(true, false));
        QVERIFY(!watch->Pending());
    }

    void keepingTheTextLeavesTheSaveTimeQuestion() {
        LoadAndWatch("mine\n");
        QVERIFY(Rewrite(path));
        QVERIFY(NoticeOnceTold());
        watch->Answered();
        QVERIFY(!watch->Pending());
        QCOMPARE(document->ChangeOnDisk(path), Document::DiskChange::Changed);
    }

    void aStoppedWatchForgetsItsNotice() {
        LoadAndWatch("mine\n");
        QVERIFY(Append(path));
        QVERIFY(QTest::qWaitFor([&] { return watch->Pending(); }, Patience));
        watch->Stop();
        QVERIFY(!watch->Pending());
        QVERIFY(!watch->TakeNotice(true, false));
    }

    // A reload in answer to a notice keeps the caret's line, is undone in one step, and the
    // watch starts from the file read.
    void aReloadKeepsTheCaretLineAndIsUndoneInOneStep() {
        TextView view;
        ViewContent content(view);
        Document viewed(content, *disk);
        FileWatch viewWatch(viewed, *disk);
        QVERIFY(WriteBytes(path, "one\r\ntwo\r\nthree\r\nfour\r\n"));
        QCOMPARE(viewed.Load(path, QStringLiteral("watched.txt"), GoOn).What, LoadResult::Loaded);
        viewWatch.Start();
        view.SetSelection(10, 10); // line 2, column 2
        QVERIFY(WriteBytes(path, "zero\r\none\r\ntwo\r\nTHREE!\r\nfour\r\n"));
        QVERIFY(QTest::qWaitFor([&] { return viewWatch.Pending(); }, Patience));
        QVERIFY(viewWatch.TakeNotice(true, false));
        QCOMPARE(ReloadIntoView(viewed, view).What, LoadResult::Loaded);
        viewWatch.Answered();
        QCOMPARE(view.Text(), QStringLiteral("zero\none\ntwo\nTHREE!\nfour\n"));
        QCOMPARE(view.Buffer().LineOf(view.Caret()), 2);
        QCOMPARE(view.Caret() - view.Buffer().LineStart(2), 2);
        QVERIFY(!viewed.IsModified());
        QCOMPARE(viewed.ChangeOnDisk(path), Document::DiskChange::None);
        QVERIFY(!viewWatch.Pending());
        view.Undo();
        QCOMPARE(view.Text(), QStringLiteral("one\ntwo\nthree\nfour\n"));
        QCOMPARE(view.Caret(), 10);
        QVERIFY(!view.CanUndo());
    }

    void aFailedReloadKeepsTheText() {
        TextView view;
        ViewContent content(view);
        Document viewed(content, *disk);
        QVERIFY(WriteBytes(path, "mine\n"));
        QCOMPARE(viewed.Load(path, QStringLiteral("watched.txt"), GoOn).What, LoadResult::Loaded);
        QVERIFY(Delete(path));
        const LoadResult result = ReloadIntoView(viewed, view);
        QCOMPARE(result.What, LoadResult::Failed);
        QCOMPARE(result.Problem->Number, ErrorNumber::FileNotFound);
        QCOMPARE(view.Text(), QStringLiteral("mine\n"));
        QVERIFY(!view.CanUndo());
        QCOMPARE(viewed.ChangeOnDisk(path), Document::DiskChange::Gone);
    }
};

QTEST_MAIN(tst_FileWatch)
#include "tst_FileWatch.moc"

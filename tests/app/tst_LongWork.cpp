/*
 * Drives a real main window through loads, searches and saves long enough to report progress, with
 * a fake disk and a scripted platform in place of the real ones. Each test prepares a document,
 * scripts the answers the window will ask for, and runs one long command that returns when the
 * work has ended or been cancelled. Cancelling, or trying to close the window, happens inside the
 * progress reports, while the command is still on the stack. Afterwards the test compares the
 * window with what it noted before.
 */
#include "FakeFileSystem.h"
#include "MainWindowHarness.h"
#include "TextSamples.h"
#include "app/ClientTextArea.h"
#include "files/DocumentSession.h"
#include "platform/MessageStyle.h"
#include "search/SearchSession.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

namespace {
// Reports come every this many bytes or characters, so that a text of a few of them is long.
constexpr qint64 Step = 4096;

// Whether the window accepted being closed, as the window manager asks it.
bool AcceptsClose(QWidget& window) {
    // The event is sent straight to the window instead of calling close(), which would also hide a
    // window that accepts. The window thus stays usable after the answer has been read.
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
    return event.isAccepted();
}

// Anchor and caret are kept apart so that direction counts: anchor 12 with caret 5 is not equal to
// anchor 5 with caret 12.
struct Selection {
    qsizetype Anchor = 0;
    qsizetype Caret = 0;
    bool operator==(const Selection&) const = default;
};
// QCOMPARE finds this by argument-dependent lookup, so it must stay in Selection's namespace;
// QCOMPARE frees the returned array.
char* toString(const Selection& s) {
    return QTest::toString(QStringLiteral("anchor %1 caret %2").arg(s.Anchor).arg(s.Caret));
}
} // namespace

// The window while long work runs under its progress window: the work can be cancelled where
// offered, leaving the window's document as it was, and the window does not close meanwhile.
class tst_LongWork : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeFileSystem> disk;
    // Declared after disk, so it is destroyed before the file system whose raw pointer it holds.
    std::unique_ptr<MainWindowHarness> harness;
    frmMainForm* w = nullptr;

    FakePlatform& Platform() { return harness->Platform; }
    // Loads a file of these bytes, shown as unmodified; forgets the load's progress.
    void Load(const QString& path, const QByteArray& bytes) {
        // A failed QCOMPARE in here returns from Load alone, and the calling test goes on. The
        // progress list is emptied because tests later expect exactly one entry, that of the work
        // they examine.
        disk->PutFile(path, bytes);
        w->LoadDocument(path, QFileInfo(path).fileName());
        QCOMPARE(w->document().FullPathToFile(), path);
        Platform().Progresses.clear();
    }
    QStringList RecentItems() const {
        QStringList items;
        // A hidden item adds an empty string, so each item keeps its place in the list and a
        // changed order shows too.
        for (const QAction* item : w->mnuFiles)
            items.append(item->isVisible() ? item->text() : QString());
        return items;
    }
    Selection Selected() const { return {w->txtClientArea->Anchor(), w->txtClientArea->Caret()}; }

private Q_SLOTS:
    void init() {
        disk = std::make_unique<FakeFileSystem>();
        harness = std::make_unique<MainWindowHarness>();
        harness->Files = disk.get();
        w = &harness->Create();
        // With steps of 4096, the 100000 characters used below span 24 full steps, enough to
        // cancel or try closing part way.
        w->searchSession().ProgressStep = Step;
        w->documentSession().ProgressStep = Step;
    }
    void cleanup() {
        QVERIFY2(Platform().ScriptDone(), "a scripted answer was not used");
        w = nullptr;
        // The harness goes before the disk it points to.
        harness.reset();
        disk.reset();
    }

    void aCancelledLoadLeavesTheWindowsDocumentAsItWas() {
        Load(QStringLiteral("/fake/first.txt"), "first line\nsecond line\n");
        // Typing over characters 3 to 8, "st li", turns the first line into "firtypedne". The
        // document is then modified and has one step to undo.
        w->txtClientArea->SetSelection(3, 8);
        QTest::keyClicks(w->txtClientArea, QStringLiteral("typed"));
        w->txtClientArea->SetSelection(12, 5);
        const QString text = w->txtClientArea->Text();
        const QString title = w->windowTitle();
        const QStringList recent = RecentItems();
        QVERIFY(w->document().IsModified());
        disk->PutFile(QStringLiteral("/fake/long.txt"),
                      TextWith(100000, "end", {99990}).toLatin1());
        // The modified text makes the load ask about saving; No lets it go on to the file, where
        // the third report cancels it.
        Platform().ExpectMessage(QStringLiteral("Save File"), Answer::No);
        Platform().CancelProgressAt(3);
        w->LoadDocument(QStringLiteral("/fake/long.txt"), QStringLiteral("long.txt"));
        QCOMPARE(Platform().Progresses.size(), 1);
        QVERIFY(Platform().Progresses.first().Ended);
        QCOMPARE(w->txtClientArea->Text(), text);
        QCOMPARE(Selected(), Selection({12, 5}));
        QVERIFY(w->document().IsModified());
        QCOMPARE(w->document().FullPathToFile(), QStringLiteral("/fake/first.txt"));
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(RecentItems(), recent);
        // Its one undo step is still there, and undoes the typing.
        w->txtClientArea->Undo();
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("first line\nsecond line\n"));
    }

    void theWindowDoesNotCloseDuringALongLoad() {
        disk->PutFile(QStringLiteral("/fake/long.txt"),
                      TextWith(100000, "end", {99990}).toLatin1());
        QList<bool> accepted;
        // The callback refers to locals of this test, so no progress may run after it returns. The
        // platform holding it goes with the harness in cleanup.
        Platform().DuringProgress = [&](int) { accepted.append(AcceptsClose(*w)); };
        w->LoadDocument(QStringLiteral("/fake/long.txt"), QStringLiteral("long.txt"));
        // Without this check, a load that reported nothing would pass the next line with an empty
        // list.
        QVERIFY(!accepted.isEmpty());
        QVERIFY(!accepted.contains(true));
        QCOMPARE(w->document().FullPathToFile(), QStringLiteral("/fake/long.txt"));
        QCOMPARE(w->txtClientArea->Text().size(), 100000);
        QVERIFY(AcceptsClose(*w));
    }

    void aCancelledFindNextLeavesTheCaretAndSelection() {
        Load(QStringLiteral("/fake/long.txt"), TextWith(100000, "needle", {500, 90000}).toLatin1());
        // The hit at 500 comes before the first step of 4096 is full, so this search opens no
        // progress window and the count below is Find Next's alone.
        w->searchSession().Find("needle", CaseMode::MatchCase, 0);
        QCOMPARE(Selected(), Selection({500, 506}));
        w->txtClientArea->SetSelection(700, 650);
        Platform().CancelProgressAt(2);
        w->mnuFindNext_Click();
        QCOMPARE(Platform().Progresses.size(), 1);
        QCOMPARE(Platform().Progresses.first().Advances.size(), 2);
        QCOMPARE(Selected(), Selection({700, 650}));
        QVERIFY(!w->document().IsModified());
        // Asked again, it finds what it would have found.
        w->mnuFindNext_Click();
        QCOMPARE(Selected(), Selection({90000, 90006}));
    }

    void theWindowDoesNotCloseDuringALongSearch() {
        Load(QStringLiteral("/fake/long.txt"), TextWith(100000, "needle", {90000}).toLatin1());
        QList<bool> accepted;
        Platform().DuringProgress = [&](int) { accepted.append(AcceptsClose(*w)); };
        w->searchSession().Find("needle", CaseMode::MatchCase, 0);
        QVERIFY(!accepted.isEmpty());
        QVERIFY(!accepted.contains(true));
        QCOMPARE(Selected(), Selection({90000, 90006}));
        QVERIFY(AcceptsClose(*w));
    }

    void theWindowDoesNotCloseDuringALongSaveWhichWritesTheWholeText() {
        const QString text = TextWith(100000, "end", {99990});
        w->txtClientArea->SetText(text);
        const QString path = QStringLiteral("/fake/saved.txt");
        Platform().ExpectFileDialog(path);
        QList<bool> accepted;
        Platform().DuringProgress = [&](int) { accepted.append(AcceptsClose(*w)); };
        w->mnuSave_Click();
        QVERIFY(!accepted.isEmpty());
        QVERIFY(!accepted.contains(true));
        // Line breaks are written as CR LF, and a last line without a break gains one. The text is
        // copied first because replace changes its string in place.
        QCOMPARE(disk->Bytes(path),
                 QString(text).replace(u'\n', QStringLiteral("\r\n")).toLatin1() + "\r\n");
        QVERIFY(!w->document().IsModified());
        QVERIFY(AcceptsClose(*w));
    }
};

QTEST_MAIN(tst_LongWork)
#include "tst_LongWork.moc"

/*
 * Runs loads and saves of a document session on a fake disk and platform and checks the progress
 * they report. A test puts a file on the disk or an edited text in the document, scripts the
 * answers to coming questions, calls the session, and then reads the platform's record of titles,
 * totals and advances. The scripting has to come before the call, since the session asks while it
 * runs. Each test gets a new Fixture from init, and cleanup checks that no scripted answer was
 * left over.
 */
#include "SessionFixture.h"
#include "files/Document.h"
#include "files/DocumentSession.h"
#include "files/LastFolder.h"
#include "files/RecentFiles.h"
#include "platform/MessageStyle.h"
#include "settings/SettingsStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {
const QString Path = QStringLiteral("/fake/doc.txt");
const QString OtherPath = QStringLiteral("/fake/other.txt");
// Reports come every this many bytes or characters, so that a text of a few of them is long.
constexpr qint64 Step = 4096;

// Lines of ASCII, `lines` of them, each of 64 characters and a break.
QByteArray Lines(int lines) {
    // Each line is 63 characters and an LF, so Lines(100) is 6400 bytes, more than one Step, and
    // Lines(10) is 640, less than one. The line numbers make a lost or swapped part show up.
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += QByteArray::number(i).rightJustified(63, '.') + '\n';
    return bytes;
}

// Equal neighbours pass too: progress may stand still but not go back.
bool Ascending(const QList<qint64>& values) {
    return std::is_sorted(values.cbegin(), values.cend());
}
} // namespace

// Long loads and saves show how far they have come; a load can be cancelled and then leaves
// the document as it was.
class tst_DocumentProgress : public QObject {
    Q_OBJECT
    struct Fixture : SessionFixture {
        // Lowers the step before the test loads or saves anything, so that a few kilobytes count
        // as long.
        Fixture() { session.ProgressStep = Step; }
    };
    std::unique_ptr<Fixture> f;

    // Reads the first four slots, so that two calls can be compared as a before and an after.
    QStringList RecentPaths() const {
        QStringList paths;
        for (int slot = 0; slot < 4; ++slot)
            paths.append(f->recentFiles.Path(slot));
        return paths;
    }
    // Leaves the document at Path with `edited` as its unsaved text. The bytes also decide the
    // format of a later save.
    void LoadEdited(const QByteArray& bytes, const QString& edited) {
        f->LoadEdited(Path, bytes, edited);
    }

private Q_SLOTS:
    void init() { f = std::make_unique<Fixture>(); }
    void cleanup() {
        // Must come before the reset, as the platform lives in the fixture. A question that was
        // expected but not asked fails the test here.
        QVERIFY2(f->platform.ScriptDone(), "a scripted answer was not used");
        f.reset();
    }

    void aLongLoadShowsProgressThatCanBeCancelled() {
        f->disk.PutFile(Path, Lines(100));
        const std::optional<LoadResult> result =
            f->session.LoadDocument(Path, QStringLiteral("doc.txt"));
        QVERIFY(result && result->What == LoadResult::Loaded);
        QCOMPARE(f->text.Text, QString::fromLatin1(Lines(100)));
        QCOMPARE(f->platform.Progresses.size(), 1);
        const FakePlatform::ProgressRecord& shown = f->platform.Progresses.first();
        QCOMPARE(shown.Title, QStringLiteral("Opening"));
        QVERIFY2(shown.Label.contains(QStringLiteral("doc.txt")), qPrintable(shown.Label));
        QVERIFY(shown.Cancellable);
        // A load counts the bytes of the file: 6400 here.
        QCOMPARE(shown.Total, Lines(100).size());
        QVERIFY(shown.Advances.size() > 1);
        QVERIFY(Ascending(shown.Advances));
        // The last report must reach the total, not stop at the last full step of 4096.
        QCOMPARE(shown.Advances.last(), Lines(100).size());
        QVERIFY(shown.Ended);
    }

    void aShortLoadShowsNoProgress() {
        f->disk.PutFile(Path, Lines(10));
        const std::optional<LoadResult> result =
            f->session.LoadDocument(Path, QStringLiteral("doc.txt"));
        QVERIFY(result && result->What == LoadResult::Loaded);
        QVERIFY(f->platform.Progresses.isEmpty());
    }

    void aCancelledLoadLeavesTheDocumentAsItWas_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("ASCII, early") << Lines(2000) << 1;
        // 128000 bytes hold 31 full steps, so the 30th report comes shortly before the end.
        QTest::newRow("ASCII, near the end") << Lines(2000) << 30;
        // Read as UTF-8 to its end, then again as Windows-1252: cancelled in the second pass.
        QTest::newRow("a last byte that is not UTF-8") << Lines(2000) + "\xE9" << 40;
    }
    void aCancelledLoadLeavesTheDocumentAsItWas() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, cancelAt);
        LoadEdited("old\r\n", QStringLiteral("edited"));
        // Taken after LoadEdited, which sets a text itself, and before the load that is cancelled.
        const int textsSet = f->text.TextsSet;
        const DocumentFormat format = f->document.Format();
        const std::optional<FileIdentity> identity = f->document.Identity();
        const QStringList recent = RecentPaths();
        f->disk.PutFile(OtherPath, bytes);
        // The document has unsaved text, so the load first asks about saving it. No lets the load
        // go on without a save.
        f->platform.ExpectMessage(QStringLiteral("Save File"), Answer::No);
        f->platform.CancelProgressAt(cancelAt);
        const std::optional<LoadResult> result =
            f->session.LoadDocument(OtherPath, QStringLiteral("other.txt"));
        QVERIFY(result);
        QCOMPARE(result->What, LoadResult::Cancelled);
        QCOMPARE(f->platform.Progresses.size(), 1);
        // No report follows the cancelled one, so the load stopped there.
        QCOMPARE(f->platform.Progresses.first().Advances.size(), cancelAt);
        QVERIFY(f->platform.Progresses.first().Ended);
        QCOMPARE(f->text.Text, QStringLiteral("edited"));
        // The count also catches a text that was replaced and then put back, which comparing the
        // text would miss.
        QCOMPARE(f->text.TextsSet, textsSet);
        QVERIFY(f->document.IsModified());
        QCOMPARE(f->document.FullPathToFile(), Path);
        QCOMPARE(f->document.Title(), QStringLiteral("doc.txt"));
        QVERIFY(f->document.Format() == format);
        QVERIFY(f->document.Identity() == identity);
        QCOMPARE(RecentPaths(), recent);
        QCOMPARE(f->titled.count(), 0);
        QCOMPARE(f->historyChanged.count(), 0);
        // Only the question before the load was shown.
        QCOMPARE(f->platform.Messages.size(), 1);
    }

    void aLongSaveShowsItsProgressUpToTheWholeText() {
        const QString text = QString::fromLatin1(Lines(100));
        // The file loaded first uses LF, so the save does too and the bytes equal Lines(100). With
        // CR LF there would be 100 bytes more.
        LoadEdited("old\n", text);
        QCOMPARE(f->session.Save().What, SaveResult::Saved);
        QCOMPARE(f->disk.Bytes(Path), Lines(100));
        QCOMPARE(f->platform.Progresses.size(), 1);
        const FakePlatform::ProgressRecord& shown = f->platform.Progresses.first();
        QCOMPARE(shown.Title, QStringLiteral("Saving"));
        QVERIFY2(shown.Label.contains(QStringLiteral("doc.txt")), qPrintable(shown.Label));
        QVERIFY(!shown.Cancellable);
        // A save counts the characters of the text, not the bytes written.
        QCOMPARE(shown.Total, text.size());
        QVERIFY(shown.Advances.size() > 1);
        QVERIFY(Ascending(shown.Advances));
        QCOMPARE(shown.Advances.last(), text.size());
        QVERIFY(shown.Ended);
    }

    void aShortSaveShowsNoProgress() {
        // 640 characters stay below one step of 4096.
        LoadEdited("old\n", QString::fromLatin1(Lines(10)));
        QCOMPARE(f->session.Save().What, SaveResult::Saved);
        QCOMPARE(f->disk.Bytes(Path), Lines(10));
        QVERIFY(f->platform.Progresses.isEmpty());
    }

    // A save offers no Cancel: a half-written file must not be kept, nor the old one lost.
    void aSaveGoesOnToTheEndWhateverTheProgressWindowSays() {
        const QString text = QString::fromLatin1(Lines(100));
        LoadEdited("old\n", text);
        // Makes the fake window answer the first report with a cancel, though none is offered; the
        // save must ignore it.
        f->platform.CancelProgressAt(1);
        f->platform.ExpectFileDialog(OtherPath);
        QCOMPARE(f->session.SaveAs().What, SaveResult::Saved);
        QCOMPARE(f->disk.Bytes(OtherPath), Lines(100));
        QCOMPARE(f->document.FullPathToFile(), OtherPath);
        QVERIFY(!f->document.IsModified());
        QCOMPARE(f->platform.Progresses.size(), 1);
        // Reports went on to the whole text after the cancel.
        QCOMPARE(f->platform.Progresses.first().Advances.last(), text.size());
    }
};

// Creates an application object before the tests run, unlike QTEST_APPLESS_MAIN.
QTEST_MAIN(tst_DocumentProgress)
#include "tst_DocumentProgress.moc"

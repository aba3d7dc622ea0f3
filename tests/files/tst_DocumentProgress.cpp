#include "FakeContent.h"
#include "FakeFileSystem.h"
#include "FakePlatform.h"
#include "files/Document.h"
#include "files/DocumentSession.h"
#include "files/LastFolder.h"
#include "files/RecentFiles.h"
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
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += QByteArray::number(i).rightJustified(63, '.') + '\n';
    return bytes;
}

bool Ascending(const QList<qint64>& values) {
    return std::is_sorted(values.cbegin(), values.cend());
}
} // namespace

// Long loads and saves show how far they have come; a load can be cancelled and then leaves
// the document as it was.
class tst_DocumentProgress : public QObject {
    Q_OBJECT
    struct Fixture {
        Fixture() { session.ProgressStep = Step; }
        QTemporaryDir settingsFolder;
        SettingsStore store{settingsFolder.path() + QStringLiteral("/Tyloran.conf")};
        FakePlatform platform;
        FakeContent text;
        FakeFileSystem disk;
        Document document{text, disk};
        CommonDialog dialog{platform};
        RecentFiles recentFiles{store};
        LastFolder lastFolder{store};
        DocumentSession session{document, platform, dialog, recentFiles, lastFolder};
        QSignalSpy titled{&session, &DocumentSession::Titled};
        QSignalSpy historyChanged{&session, &DocumentSession::FileHistoryChanged};
    };
    std::unique_ptr<Fixture> f;

    // Path loaded, then edited; the signals of the load are forgotten.
    void LoadEdited(const QByteArray& bytes, const QString& edited) {
        f->disk.PutFile(Path, bytes);
        const std::optional<LoadResult> result =
            f->session.LoadDocument(Path, QStringLiteral("doc.txt"));
        QVERIFY(result && result->What == LoadResult::Loaded);
        f->text.Text = edited;
        f->document.SetModified(true);
        f->titled.clear();
        f->historyChanged.clear();
        f->platform.Progresses.clear();
    }

private Q_SLOTS:
    void init() { f = std::make_unique<Fixture>(); }
    void cleanup() {
        QVERIFY2(f->platform.ScriptDone(), "a scripted answer was not used");
        f.reset();
    }

    void aLongSaveShowsItsProgressUpToTheWholeText() {
        const QString text = QString::fromLatin1(Lines(100));
        LoadEdited("old\n", text);
        QCOMPARE(f->session.Save().What, SaveResult::Saved);
        QCOMPARE(f->disk.Bytes(Path), Lines(100));
        QCOMPARE(f->platform.Progresses.size(), 1);
        const FakePlatform::ProgressRecord& shown = f->platform.Progresses.first();
        QCOMPARE(shown.Title, QStringLiteral("Saving"));
        QVERIFY2(shown.Label.contains(QStringLiteral("doc.txt")), qPrintable(shown.Label));
        QVERIFY(!shown.Cancellable);
        QCOMPARE(shown.Total, text.size());
        QVERIFY(shown.Advances.size() > 1);
        QVERIFY(Ascending(shown.Advances));
        QCOMPARE(shown.Advances.last(), text.size());
        QVERIFY(shown.Ended);
    }

    void aShortSaveShowsNoProgress() {
        LoadEdited("old\n", QString::fromLatin1(Lines(10)));
        QCOMPARE(f->session.Save().What, SaveResult::Saved);
        QCOMPARE(f->disk.Bytes(Path), Lines(10));
        QVERIFY(f->platform.Progresses.isEmpty());
    }

    // A save offers no Cancel: a half-written file must not be kept, nor the old one lost.
    void aSaveGoesOnToTheEndWhateverTheProgressWindowSays() {
        const QString text = QString::fromLatin1(Lines(100));
        LoadEdited("old\n", text);
        f->platform.CancelProgressAt(1);
        f->platform.ExpectFileDialog(OtherPath);
        QCOMPARE(f->session.SaveAs().What, SaveResult::Saved);
        QCOMPARE(f->disk.Bytes(OtherPath), Lines(100));
        QCOMPARE(f->document.FullPathToFile(), OtherPath);
        QVERIFY(!f->document.IsModified());
        QCOMPARE(f->platform.Progresses.size(), 1);
        QCOMPARE(f->platform.Progresses.first().Advances.last(), text.size());
    }
};

QTEST_MAIN(tst_DocumentProgress)
#include "tst_DocumentProgress.moc"

/*
 * Plays out power cuts on a simulated disk and checks what the next editor recovers. CutOnce types
 * random edits into a text and its record alike, flushes now and then, and keeps the text of each
 * flush. After the cut is applied, a second store on the same folder claims the record and
 * rebuilds the text. The test then looks for that text among the flushes that could have survived.
 * The disk, its cut and the edits draw on one seeded generator, so a failing round can be
 * repeated.
 */
#include "NativeFiles.h"
#include "UnsyncedDisk.h"
#include "files/PosixFileSystem.h"
#include "recovery/RecoveredText.h"
#include "recovery/RecoveryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(UnsyncedDisk::Loss)

// A power cut at any moment of a record's life, with the bytes not yet synced dropped, kept in
// part or kept wrong: the next editor rebuilds the text as it was at a flush no earlier than
// the last one synced, never anything else.
class tst_PowerCut : public QObject {
    Q_OBJECT

    struct Run {
        QString Recovered;
        // False when no record is left or the rebuild reports FileChanged; Recovered is of no use
        // then.
        bool Found = false;
        std::vector<QString> Flushed; // the text at each flush, the first text first
        int Synced = 0;               // flushes whose batch was synced before the cut
    };

    // One full life of a record: open, edit, cut, recover. The temporary folder has to be new for
    // each run, as the recovery looks at the first record left in it.
    static Run CutOnce(const QTemporaryDir& temporary, QRandomGenerator& random,
                       UnsyncedDisk::Loss loss) {
        const QByteArray folder = QFile::encodeName(temporary.path()) + "/recovery";
        const QByteArray stash = QFile::encodeName(temporary.path()) + "/stash";
        QDir().mkpath(QFile::decodeName(stash));
        UnsyncedDisk disk(stash);
        RecordPolicy policy;
        // Runs take a small or a large slack at random, so that cuts meet records under either
        // policy.
        policy.SnapshotSlack = random.bounded(2) ? 40 : 1 << 20;
        // The 21-byte file below is within the first limit and over the second, so both sides of
        // the limit are met.
        policy.LargestFileCopied = random.bounded(2) ? 1 << 20 : 0;

        RecordedDocument document;
        document.Title = QStringLiteral("Untitled");
        QString text;
        if (random.bounded(2)) {
            const QString path = temporary.filePath(QStringLiteral("doc.txt"));
            const QByteArray bytes = "loaded\r\nfrom a file\r\n";
            WriteBytes(path, bytes);
            text = DecodeDocument(bytes).Text;
            document.Title = QStringLiteral("doc.txt");
            document.HasFileName = true;
            document.Path = QFile::encodeName(path);
            document.Identity = RealFileSystem().StateOf(path).Identity;
            document.StartsFromFile = true;
        }
        Run run;
        // Entry 0 is the text before any flush, so entry n is the text at flush n and Synced can
        // serve as an index.
        run.Flushed.push_back(text);
        {
            RecoveryStore store(folder, disk, policy);
            // The lambda refers to text, so it gives the text as it stands when called. Each edit
            // below therefore changes text first and tells the record afterwards.
            auto record = store.Open(document, text.size(), [&text] { return TextSlice(text); });
            disk.CutAt(int(random.bounded(40)));
            const int flushes = 1 + int(random.bounded(12));
            for (int f = 0; f < flushes; ++f) {
                for (int e = 0, n = 1 + int(random.bounded(5)); e < n; ++e) {
                    if (!text.isEmpty() && random.bounded(3) == 0) {
                        const qint64 at = random.bounded(text.size());
                        // From 1 to 3 units, never past the end: at the last unit only 1 is
                        // possible. The check for an empty text keeps both bounds above zero.
                        const qint64 length = 1 + random.bounded(qMin<qint64>(3, text.size() - at));
                        text.remove(at, length);
                        record->Remove(at, length);
                    } else {
                        const qint64 at = random.bounded(text.size() + 1);
                        const QString inserted = QString::number(random.generate(), 36);
                        text.insert(at, inserted);
                        record->Insert(at, inserted);
                    }
                }
                record->Flush();
                run.Flushed.push_back(text);
                // Waiting after only some flushes lets others be asked for while earlier ones may
                // still be on their way to the disk.
                if (random.bounded(2))
                    store.WaitForDisk();
            }
            store.WaitForDisk();
            // Read after the wait, when no batch is pending, and before the block ends and takes
            // the record with it.
            run.Synced = record->BatchesWritten();
        }
        // Only once the first store is gone, so nothing is written after the loss; the next store
        // then works on the real files left in the folder.
        disk.ApplyCut(loss, random);

        RecoveryStore next(folder);
        const QList<RecordSummary> left = next.LeftBehind();
        if (left.isEmpty())
            return run;
        const auto claimed = next.Claim(left.first());
        const RecoveredText recovered = RebuildText(claimed->Read(), RealFileSystem());
        run.Found = recovered.What != RecoveredText::FileChanged;
        run.Recovered = recovered.Text();
        return run;
    }

private Q_SLOTS:
    void aCutLosesAtMostWhatWasNotSynced_data() {
        QTest::addColumn<UnsyncedDisk::Loss>("loss");
        QTest::newRow("unsynced bytes dropped") << UnsyncedDisk::Loss::All;
        QTest::newRow("some of them kept") << UnsyncedDisk::Loss::Some;
        QTest::newRow("some of them kept, wrong") << UnsyncedDisk::Loss::Garbled;
    }
    void aCutLosesAtMostWhatWasNotSynced() {
        QFETCH(UnsyncedDisk::Loss, loss);
        // A seed of its own for each kind of loss, the same on every run of the test.
        QRandomGenerator random(2024 + int(loss));
        int cutMidway = 0;
        for (int round = 0; round < 200; ++round) {
            QTemporaryDir temporary;
            const Run run = CutOnce(temporary, random, loss);
            const int flushes = int(run.Flushed.size()) - 1;
            if (run.Synced < flushes)
                ++cutMidway;
            // Finding nothing is right only if no flush was synced; a synced one has to be
            // recoverable.
            if (!run.Found) {
                // Nothing whole reached the disk: nothing was synced.
                QCOMPARE(run.Synced, 0);
                continue;
            }
            // The search starts at the last synced flush. With 3 of 5 synced, the texts of flushes
            // 3, 4 and 5 are accepted: later ones may have reached the disk by luck, but an older
            // text means synced work was lost.
            const auto at =
                std::find(run.Flushed.begin() + run.Synced, run.Flushed.end(), run.Recovered);
            QVERIFY2(at != run.Flushed.end(),
                     qPrintable(QStringLiteral("round %1: %2 of %3 flushes synced, recovered %4")
                                    .arg(round)
                                    .arg(run.Synced)
                                    .arg(flushes)
                                    .arg(run.Recovered)));
        }
        // A third of the runs at least are cut before their last flush, which is what is tested.
        QVERIFY2(cutMidway > 66, qPrintable(QString::number(cutMidway)));
    }
};

QTEST_GUILESS_MAIN(tst_PowerCut)
#include "tst_PowerCut.moc"

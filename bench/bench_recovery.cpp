// Recovery records on large documents: what a flush after Replace All writes, what recording
// adds to a keystroke, and how long rebuilding a 200 MB document with 10,000 edits takes beyond
// loading its file. Prints figures and checks the targets; exits with 1 when one is missed.
//
//   bench_recovery [replace] [typing] [rebuild]   the parts named, or all
#include "BenchSupport.h"
#include "files/DocumentFile.h"
#include "files/DocumentFormat.h"
#include "files/DocumentStorage.h"
#include "files/PosixFileSystem.h"
#include "recovery/EditTarget.h"
#include "recovery/FlushTimer.h"
#include "recovery/RecoveredText.h"
#include "recovery/RecoveryStore.h"
#include "text/TextBuffer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr qsizetype MB = 1000 * 1000;

void Check(bool met, const QString& what) {
    Bench::Verdict(qPrintable(what), met);
}

double Ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

RecordedDocument DocumentOf(const QString& path, const QByteArray& bytes) {
    RecordedDocument document;
    document.Title = QStringLiteral("big.txt");
    document.HasFileName = true;
    document.Path = QFile::encodeName(path);
    document.Identity = RealFileSystem().StateOf(path).Identity;
    document.StartsFromFile = true;
    document.Format = DecodeDocument(bytes.left(4096)).Format;
    return document;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Replace All of a million hits in 50 MB of words, as the search bench makes them, and in
// 200 MB: what the flush writes against the term, the replacement and the positions.
void Replace(const QTemporaryDir& folder) {
    std::printf("-- a flush after Replace All\n");
    for (const qsizetype size : {50 * MB, 200 * MB}) {
        const QString text = Bench::MakeWords(size);
        std::vector<qint64> positions;
        for (qsizetype at = text.indexOf(u"cat"); at >= 0 && positions.size() < 1000000;
             at = text.indexOf(u"cat", at + 3))
            positions.push_back(at);
        const QString path = folder.filePath(QStringLiteral("words.txt"));
        const QByteArray bytes = text.toUtf8();
        if (!WriteFile(path, bytes))
            return;
        RecoveryStore store(QFile::encodeName(folder.filePath(QStringLiteral("recovery"))));
        auto record = store.Open(DocumentOf(path, bytes), text.size(), {});
        record->Insert(0, QStringLiteral("x"));
        record->Flush();
        store.WaitForDisk();
        const size_t hits = positions.size();
        const RecordedEdit replaceAll{RecordedEdit::ReplaceEach, 0, 3, QStringLiteral("dog"),
                                      positions};
        // Five times the same replacement: the median of the caller's part, which a loaded
        // machine's scheduling can stretch now and then.
        std::vector<double> callerTimes;
        double durableMs = 0;
        qint64 written = 0;
        QElapsedTimer timer;
        for (int run = 0; run < 5; ++run) {
            std::vector<qint64> copy = positions;
            const qint64 start = record->BytesWritten();
            timer.start();
            record->ReplaceEach(3, QStringLiteral("dog"), std::move(copy));
            record->Flush();
            callerTimes.push_back(Ms(timer));
            store.WaitForDisk();
            durableMs = Ms(timer);
            written = record->BytesWritten() - start;
        }
        std::sort(callerTimes.begin(), callerTimes.end());
        const double callerMs = callerTimes[2];
        // The positions as the record is given them (8 bytes each) and at their least (4).
        const qint64 given = 3 + 3 + 8 * qint64(hits);
        const qint64 least = 3 + 3 + 4 * qint64(hits);
        const QString name = QStringLiteral("%1 MB, %2 hits").arg(size / MB).arg(hits);
        Bench::Figure(qPrintable(name + QStringLiteral(": bytes written")), double(written), "");
        Bench::Figure("  over term + replacement + 8-byte positions", double(written) / given, "x");
        Bench::Figure("  over the text's UTF-16 bytes", double(written) / (2.0 * text.size()), "x");
        Bench::Figure("  the flush on the caller's thread (median of 5)", callerMs, "ms");
        Bench::Figure("  until written and synced", durableMs, "ms");
        Check(written <= 3 * least,
              QStringLiteral("%1: the flush writes <= 3x term + replacement + 4-byte "
                             "positions: %2 / %3 bytes")
                  .arg(name)
                  .arg(written)
                  .arg(least));
        Check(callerMs < 2, QStringLiteral("%1: the flush takes the caller < 2 ms: %2 ms")
                                .arg(name)
                                .arg(callerMs, 0, 'f', 3));
        record->Discard();
        // Recovering it: the replacement applied to the buffer of the text.
        TextBuffer buffer(text);
        BufferTarget target(buffer);
        timer.restart();
        ApplyEdits({replaceAll}, target);
        Bench::Figure("  applied to the buffer when recovered", Ms(timer), "ms");
    }
}

// A keystroke in the middle of 200 MB: the buffer's edit alone, and with the record and the
// flush timer fed as the edit session would feed them, flushed every hundred keys.
void Typing(const QTemporaryDir& folder) {
    std::printf("-- a keystroke in 200 MB, recovery off and on\n");
    TextBuffer buffer(Bench::LinesOfText(200 * MB));
    RecoveryStore store(QFile::encodeName(folder.filePath(QStringLiteral("recovery"))));
    RecordedDocument document;
    document.Title = QStringLiteral("Untitled");
    auto record = store.Open(document, buffer.Length(), {});
    FlushTimer timer([&] { record->Flush(); }, [&] { return record->WantsFlush(); });
    constexpr int Keys = 20000;
    const auto run = [&](bool recording, qsizetype at) {
        std::vector<double> nanoseconds;
        nanoseconds.reserve(Keys);
        for (int i = 0; i < Keys; ++i) {
            QElapsedTimer key;
            key.start();
            buffer.Insert(at + i, u"k");
            if (recording) {
                record->Insert(at + i, QStringLiteral("k"));
                timer.Changed();
                if (i % 100 == 99)
                    record->Flush();
            }
            nanoseconds.push_back(double(key.nsecsElapsed()));
        }
        std::sort(nanoseconds.begin(), nanoseconds.end());
        return nanoseconds;
    };
    const qsizetype middle = buffer.Length() / 2;
    // Alternated, so that neither side has the warmer caches.
    std::vector<double> off, on;
    for (int round = 0; round < 3; ++round) {
        const auto a = run(false, middle + 3 * round * Keys);
        const auto b = run(true, middle + (3 * round + 1) * Keys);
        off.insert(off.end(), a.begin(), a.end());
        on.insert(on.end(), b.begin(), b.end());
    }
    std::sort(off.begin(), off.end());
    std::sort(on.begin(), on.end());
    const auto at = [](const std::vector<double>& v, double q) {
        return v.at(size_t(q * double(v.size() - 1))) / 1000.0;
    };
    Bench::Figure("keystroke, recovery off: median", at(off, 0.5), "us");
    Bench::Figure("keystroke, recovery on: median", at(on, 0.5), "us");
    Bench::Figure("keystroke, recovery off: 99th percentile", at(off, 0.99), "us");
    Bench::Figure("keystroke, recovery on: 99th percentile", at(on, 0.99), "us");
    const double added = at(on, 0.5) - at(off, 0.5);
    // Against the whole keystroke the view bench measures in 200 MB (key to paint, ~100 us).
    Check(added < 1.0,
          QStringLiteral("recording adds < 1 us (1%% of a 200 MB keystroke) at the median: "
                         "%1 us")
              .arg(added, 0, 'f', 3));
    timer.FlushNow();
    store.WaitForDisk();
    record->Discard();
}

// 10,000 edits to a 200 MB file, flushed in a hundred batches; the editor killed; the next one
// lists the record, takes it, reads it, rebuilds the text from the file, unchanged, and the
// edits. Against loading the file alone.
void Rebuild(const QTemporaryDir& folder) {
    std::printf("-- recovering 200 MB with 10,000 edits\n");
    const QString path = folder.filePath(QStringLiteral("big.txt"));
    const QByteArray bytes = Bench::LinesOfText(200 * MB).toUtf8();
    if (!WriteFile(path, bytes))
        return;
    const QByteArray records = QFile::encodeName(folder.filePath(QStringLiteral("rebuild")));
    TextBuffer expected(DecodeDocument(bytes).Text);
    {
        RecoveryStore store(records);
        auto record = store.Open(DocumentOf(path, bytes), expected.Length(), {});
        QRandomGenerator random(5);
        for (int i = 0; i < 10000; ++i) {
            const qsizetype at = random.bounded(expected.Length());
            if (random.bounded(3) == 0) {
                expected.Remove(at, 3);
                record->Remove(at, 3);
            } else {
                const QString typed = QString::number(random.generate(), 36);
                expected.Insert(at, typed);
                record->Insert(at, typed);
            }
            if (i % 100 == 99)
                record->Flush();
        }
    }
    std::vector<double> loads, recoveries, reads, applies, flattens;
    bool same = true;
    for (int run = 0; run < 3; ++run) {
        // The editor's own load: the file read and decoded block by block, taken by a buffer.
        QElapsedTimer timer;
        timer.start();
        TextBuffer loaded = LoadDocumentFile(RealFileSystem(), path).Text;
        loads.push_back(Ms(timer));
        timer.restart();
        RecoveryStore store(records);
        const QList<RecordSummary> left = store.LeftBehind();
        const auto claimed = store.Claim(left.value(0));
        const RecordContents contents = claimed->Read();
        const double read = Ms(timer);
        const RecoveredText text = RebuildText(contents, RealFileSystem());
        recoveries.push_back(Ms(timer));
        same =
            same && text.What == RecoveredText::Whole && text.Buffer.Length() == expected.Length();
        timer.restart();
        const QString whole = text.Text();
        flattens.push_back(Ms(timer));
        if (run == 0)
            same = same && whole == expected.Text();
        // The edits alone, on the buffer loaded.
        timer.restart();
        BufferTarget target(loaded);
        ApplyEdits(contents.Edits, target);
        applies.push_back(Ms(timer));
        reads.push_back(read);
    }
    for (auto* figures : {&loads, &recoveries, &reads, &applies, &flattens})
        std::sort(figures->begin(), figures->end());
    // What recovery does besides the load, each step timed on its own: the difference of the
    // two totals is within the load's own spread.
    const double beyond = reads[1] + applies[1];
    Bench::Figure("loading the file alone, as the editor does", loads[1], "ms");
    Bench::Figure("recovery: list, read, load the file, apply", recoveries[1], "ms");
    Bench::Figure("  listing, taking and reading the record", reads[1], "ms");
    Bench::Figure("  the edits applied to the loaded buffer", applies[1], "ms");
    Bench::Figure("the buffer flattened to one string (not needed)", flattens[1], "ms");
    Check(same, QStringLiteral("the recovered text is the text at the last flush"));
    Check(beyond < 1000,
          QStringLiteral("recovery takes < 1 s beyond loading the file: %1 ms (the totals "
                         "differ by %2 ms)")
              .arg(beyond, 0, 'f', 0)
              .arg(recoveries[1] - loads[1], 0, 'f', 0));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList named = app.arguments().mid(1);
    const auto wanted = [&](const char* part) {
        return named.isEmpty() || named.contains(QString::fromLatin1(part));
    };
    QTemporaryDir folder;
    if (wanted("replace"))
        Replace(folder);
    if (wanted("typing"))
        Typing(folder);
    if (wanted("rebuild"))
        Rebuild(folder);
    return Bench::ExitStatus();
}

// The window's recovery record fed by its text area on a 200 MB document: the first keystroke
// after a save that added a final line break (so that the record cannot start from the file
// saved, and must start from the text), the flush that hands that text to the disk's thread,
// a keystroke with the record kept against one without, and a reload of a file another program
// rewrote, with the record against without.
//
//   bench_keeper
#include "BenchSupport.h"
#include "app/RecoveryKeeper.h"
#include "files/Document.h"
#include "files/DocumentContent.h"
#include "files/PosixFileSystem.h"
#include "files/ReloadedText.h"
#include "text/TextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {
constexpr qsizetype MB = 1000 * 1000;

double Ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> figures) {
    std::sort(figures.begin(), figures.end());
    return figures.at(figures.size() / 2);
}

// The text area as the document's content, as the window's is.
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

// What a keystroke costs the window's thread: the key handled by the text area, and the
// change recorded when a keeper listens.
double Keystroke(TextView& view) {
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(&view, Qt::Key_K);
    return Ms(timer);
}

// A keeper told of the view's changes, as the window wires one, that takes the document as
// loaded (a reload's) or as saved.
std::unique_ptr<RecoveryKeeper> Listening(Document& document, TextView& view, bool loaded) {
    auto keeper = std::make_unique<RecoveryKeeper>(document, view);
    QObject::connect(&view, &TextView::SliceChanged, keeper.get(), &RecoveryKeeper::Changed);
    keeper->Settled(loaded);
    return keeper;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir folder;
    // The records go to the bench's own folder, never the user's.
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder.filePath(QStringLiteral("state"))));
    const QString path = folder.filePath(QStringLiteral("big.txt"));
    QString text = Bench::LinesOfText(200 * MB);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1); // the save adds the final line break
    TextView view;
    view.resize(800, 600);
    ViewContent content(view);
    Document document(content, RealFileSystem());
    view.SetText(std::move(text));
    const qsizetype middle = view.Buffer().Length() / 2;
    std::printf("-- the first keystroke after a save that added a final line break, 200 MB\n");
    {
        RecoveryKeeper keeper(document, view);
        QObject::connect(&view, &TextView::SliceChanged, &keeper, &RecoveryKeeper::Changed);
        std::vector<double> firsts, flushes, durable, peaks;
        for (int run = 0; run < 3; ++run) {
            if (document.Write(path, QStringLiteral("big.txt")).What != SaveResult::Saved) {
                Bench::Verdict("the document was saved", false);
                return Bench::ExitStatus();
            }
            keeper.Settled(false); // as the document session tells it after a save
            view.SetSelection(middle + run, middle + run);
            malloc_trim(0);
            const qint64 before = Bench::StatusField("VmRSS:");
            Bench::ResetPeak();
            firsts.push_back(Keystroke(view));
            QElapsedTimer timer;
            timer.start();
            keeper.FlushNow();
            flushes.push_back(Ms(timer));
            keeper.Store()->WaitForDisk();
            durable.push_back(Ms(timer));
            peaks.push_back(double(Bench::StatusField("VmHWM:") - before) / MB);
        }
        const double first = Median(firsts);
        Bench::Figure("the first keystroke, the record started (median of 3)", first, "ms");
        Bench::Figure("  the first flush, which takes the text's pieces for the disk's thread",
                      Median(flushes), "ms");
        Bench::Figure("  until written and synced by the disk's thread", Median(durable), "ms");
        // The snapshot is encoded a block at a time as it is written, never held whole.
        const double peak = Median(peaks);
        Bench::Figure("  peak rise until synced", peak, "MB");
        Bench::Verdict(
            qPrintable(QStringLiteral("the snapshot adds < 16 MB: %1 MB").arg(peak, 0, 'f', 1)),
            peak < 16);
        Bench::Verdict(
            qPrintable(
                QStringLiteral("the first keystroke takes < 16 ms: %1 ms").arg(first, 0, 'f', 2)),
            first < 16);
        keeper.Settled(false);
        keeper.Store()->WaitForDisk();
    }
    std::printf("-- a keystroke in 200 MB, recovery off and on\n");
    // Saved with its final line break, so that each record starts from the file saved, as
    // typing after most saves does.
    view.SetSelection(view.Buffer().Length(), view.Buffer().Length());
    QTest::keyClick(&view, Qt::Key_Return);
    if (document.Write(path, QStringLiteral("big.txt")).What != SaveResult::Saved) {
        Bench::Verdict("the document was saved", false);
        return Bench::ExitStatus();
    }
    std::vector<double> off, on;
    for (int round = 0; round < 5; ++round) {
        // Alternated, so that neither side has the warmer caches.
        for (const bool recording : {false, true}) {
            std::unique_ptr<RecoveryKeeper> keeper;
            if (recording)
                keeper = Listening(document, view, false);
            // A line of its own for each run of keys: a line's layout grows with its length.
            const qsizetype line = view.Buffer().LineOf(middle) + 10 * (2 * round + recording);
            const qsizetype at = view.Buffer().LineStart(line);
            view.SetSelection(at, at);
            for (int key = 0; key < 500; ++key) {
                (recording ? on : off).push_back(Keystroke(view));
                if (key % 50 == 49)
                    QCoreApplication::processEvents(); // the flush timer runs now and then
            }
            if (keeper) {
                keeper->Settled(false);
                keeper->Store()->WaitForDisk();
            }
        }
    }
    const double offMedian = Median(off) * 1000;
    const double onMedian = Median(on) * 1000;
    Bench::Figure("keystroke through the text area, recovery off: median", offMedian, "us");
    Bench::Figure("keystroke through the text area, recovery on: median", onMedian, "us");
    Bench::Verdict(
        qPrintable(QStringLiteral("recovery on costs a keystroke within noise (15%): %1 / "
                                  "%2 us")
                       .arg(onMedian, 0, 'f', 1)
                       .arg(offMedian, 0, 'f', 1)),
        onMedian <= 1.15 * offMedian);
    std::printf("-- a reload of 200 MB that another program rewrote, recovery off and on\n");
    // Each line changed: the text read goes in whole, and the record is handed it as pieces.
    const QByteArray theirs = Bench::LinesOfText(200 * MB).toUpper().toUtf8();
    const QByteArray mine = view.Text().toUtf8();
    std::vector<double> reloadsOff, reloadsOn;
    int reloads = 0;
    for (int round = 0; round < 2; ++round) {
        for (const bool recording : {false, true}) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(reloads++ % 2 == 0 ? theirs : mine) < 0) {
                Bench::Verdict("the file was rewritten", false);
                return Bench::ExitStatus();
            }
            file.close();
            std::unique_ptr<RecoveryKeeper> keeper;
            if (recording)
                keeper = Listening(document, view, true);
            QElapsedTimer timer;
            timer.start();
            const bool reloaded = ReloadIntoView(document, view).What == LoadResult::Loaded;
            if (keeper)
                keeper->Settled(true); // as the document session tells it after a reload
            (recording ? reloadsOn : reloadsOff).push_back(Ms(timer));
            if (!reloaded) {
                Bench::Verdict("the file was reloaded", false);
                return Bench::ExitStatus();
            }
            if (keeper)
                keeper->Store()->WaitForDisk();
        }
    }
    const double reloadOff = Median(reloadsOff);
    const double reloadOn = Median(reloadsOn);
    Bench::Figure("reload, recovery off (median of 2)", reloadOff, "ms");
    Bench::Figure("reload, recovery on (median of 2)", reloadOn, "ms");
    Bench::Verdict(qPrintable(QStringLiteral("recovery on adds < 10% to a reload: %1 / %2 ms")
                                  .arg(reloadOn, 0, 'f', 0)
                                  .arg(reloadOff, 0, 'f', 0)),
                   reloadOn <= 1.1 * reloadOff);
    return Bench::ExitStatus();
}

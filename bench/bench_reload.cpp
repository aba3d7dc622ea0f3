// Reloading a large file another program changed, as the window does when told: read again,
// only what differs replaced as one undo step. Against loading the same file afresh, the floor
// of any reload. Targets: a reload of 200 MB costs at most 1.5x its load; a line appended keeps
// only that line in the undo step; the reload's undo takes well under the reload.
#include "BenchSupport.h"
#include "app/ClientTextArea.h"
#include "files/Document.h"
#include "files/PosixFileSystem.h"
#include "files/ReloadedText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace {

constexpr qsizetype MB = 1000 * 1000;

double Milliseconds(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

bool GoOn(qint64) {
    return true;
}

// The best of five: one load, then what changes the file and the reload that follows.
constexpr int Runs = 5;
struct Figures {
    double Load = 0;
    double Reload = 0;
    double Undo = 0;
    qsizetype StepCharacters = 0; // what the undo step holds, removed and inserted
};

Figures Measure(const QString& path, const QByteArray& original,
                const std::function<void(QFile&)>& change) {
    Figures best;
    for (int run = 0; run < Runs; ++run) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(original) < 0)
            qFatal("cannot write %s", qPrintable(path));
        file.close();
        ClientTextArea area;
        Document document(area, RealFileSystem());
        Figures f;
        f.Load = Milliseconds([&] { document.Load(path, QStringLiteral("log.txt"), GoOn); });
        if (!file.open(QIODevice::ReadWrite))
            qFatal("cannot open %s", qPrintable(path));
        change(file);
        file.close();
        std::optional<SliceChange> step;
        f.Reload = Milliseconds([&] {
            document.Reload([&](TextBuffer text) {
                area.EditBuffer([&](TextBuffer& buffer) {
                    step = ReplaceDiffering(buffer, std::move(text));
                    return step;
                });
            });
        });
        f.StepCharacters = step ? step->Removed.Length() + step->Inserted.Length() : 0;
        f.Undo = Milliseconds([&] { area.Undo(); });
        // Each the best of its five, so that one slow load does not stand for the case.
        const double fastestLoad = run == 0 ? f.Load : std::min(best.Load, f.Load);
        if (run == 0 || f.Reload < best.Reload)
            best = f;
        best.Load = fastestLoad;
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("log.txt"));
    const QByteArray original = Bench::LinesOfText(200 * MB).toUtf8();
    const QByteArray line = "2026-12-22 09:19:00 another line of the log\n";

    std::printf("Reload of 200 MB of 50-column lines, best of five\n");
    const Figures appended = Measure(path, original, [&](QFile& file) {
        file.seek(file.size());
        file.write(line);
    });
    Bench::Figure("load", appended.Load, "ms");
    Bench::Figure("reload, a line appended", appended.Reload, "ms");
    Bench::Figure("its undo step", double(appended.StepCharacters), "characters");
    Bench::Figure("its undo", appended.Undo, "ms");
    const Figures edited = Measure(path, original, [](QFile& file) {
        // Two lines a quarter of the text apart: that quarter is copied into the undo step.
        file.seek(file.size() / 4);
        file.write("EDITED");
        file.seek(file.size() / 2);
        file.write("EDITED");
    });
    Bench::Figure("load", edited.Load, "ms");
    Bench::Figure("reload, two lines a quarter apart changed", edited.Reload, "ms");
    Bench::Figure("its undo step", double(edited.StepCharacters), "characters");
    const Figures rewritten = Measure(path, original, [](QFile& file) {
        file.seek(1);
        file.write("X");
        file.seek(file.size() - 2);
        file.write("X");
    });
    Bench::Figure("load", rewritten.Load, "ms");
    Bench::Figure("reload, nearly every character between two changed", rewritten.Reload, "ms");
    Bench::Figure("its undo", rewritten.Undo, "ms");

    Bench::Verdict("reload of a line appended <= 1.5x the load",
                   appended.Reload <= 1.5 * appended.Load);
    Bench::Verdict("its undo step holds the line alone",
                   appended.StepCharacters == qsizetype(line.size()));
    Bench::Verdict("its undo <= 0.1x the reload", appended.Undo <= 0.1 * appended.Reload);
    Bench::Verdict("reload of two changes a quarter apart <= 1.5x the load",
                   edited.Reload <= 1.5 * edited.Load);
    Bench::Verdict("reload of nearly all of it <= 1.5x the load",
                   rewritten.Reload <= 1.5 * rewritten.Load);
    return Bench::ExitStatus();
}

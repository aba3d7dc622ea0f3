// The text view on large documents: open to first paint (the file decoded block by block)
// against reading and decoding alone, the cost of a keystroke anywhere, Page Down,
// Ctrl+End, Select All + Delete and its undo, Replace All and its undo. Every figure that
// names a paint waits for the paint the event loop makes.
// Each case runs in a fresh child process, so that one case's freed memory cannot flatter the
// next; the median of three runs is shown.
//
//   bench_view            runs every case and prints the table with its targets
//   bench_view CASE FILE  runs one case on the file and prints its figures

#include "BenchSupport.h"
#include "files/DocumentFile.h"
#include "files/DocumentFormat.h"
#include "search/BufferSearch.h"
#include "text/TextView.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {
using Bench::ResetPeak;
using Bench::StatusField;

QString DecodedText(const QString& path) {
    return DecodeDocument(ReadDocumentFile(path).Bytes).Text;
}

// A file read a megabyte at a time.
class FileBlocks : public ByteBlocks {
public:
    explicit FileBlocks(const QString& path) : file(path), block(1 << 20, Qt::Uninitialized) {
        if (!file.open(QIODevice::ReadOnly))
            std::exit(4);
    }
    void Rewind() override { file.seek(0); }
    QByteArrayView Next() override {
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0)
            std::exit(4);
        return QByteArrayView(block.constData(), read);
    }

private:
    QFile file;
    QByteArray block;
};

// The text decoded block by block straight into a buffer's pieces, as the editor loads it, so
// that the file's bytes and its text are never held together.
TextBuffer LoadedText(const QString& path) {
    TextBuffer text;
    FileBlocks file(path);
    DecodeDocumentInBlocks(file, text);
    return text;
}

double Milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// A view as the window shows it.
struct ShownView {
    TextView View;
    ShownView() {
        View.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        View.resize(800, 600);
    }
    // Until its window is exposed a widget paints nothing, and a figure would leave it out.
    bool Show() {
        View.show();
        View.setFocus();
        return QTest::qWaitForWindowExposed(&View);
    }
};

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        Paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Paints what the last event asked to be painted, as the event loop would, and no more.
// Exits when nothing gets painted: the figure would not be what it says.
void PaintPending(TextView& view) {
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    QElapsedTimer waited;
    waited.start();
    while (counter.Paints == 0 && waited.elapsed() < 1000)
        QApplication::processEvents();
    view.viewport()->removeEventFilter(&counter);
    if (counter.Paints == 0) {
        std::fprintf(stderr, "nothing was painted\n");
        std::exit(3);
    }
}

// Median milliseconds of `count` key presses, each with the repaint it causes.
double KeyMilliseconds(TextView& view, Qt::Key key, Qt::KeyboardModifiers modifiers, int count) {
    QList<double> samples;
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        timer.start();
        QTest::keyClick(&view, key, modifiers);
        PaintPending(view);
        samples.append(Milliseconds(timer));
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Select All + Delete, then Undo, each timed from its keys to its paint.
std::pair<double, double> EraseAllAndUndo(TextView& view) {
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Delete);
    PaintPending(view);
    const double erase = Milliseconds(timer);
    timer.start();
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    PaintPending(view);
    return {erase, Milliseconds(timer)};
}

int RunCase(const QString& name, const QString& path) {
    if (name == QLatin1String("floor")) {
        QElapsedTimer timer;
        timer.start();
        const QString text = DecodedText(path);
        std::printf("%.3f %lld\n", Milliseconds(timer), static_cast<long long>(text.size()));
        return 0;
    }
    ShownView shown;
    if (name == QLatin1String("open")) {
        if (!shown.Show())
            return 3;
        const qint64 before = StatusField("VmRSS:");
        ResetPeak();
        QElapsedTimer timer;
        timer.start();
        TextBuffer text = LoadedText(path);
        const qint64 decodePeak = StatusField("VmHWM:");
        // From here on the peak is what the view adds to the decoded text.
        const qint64 decoded = StatusField("VmRSS:");
        ResetPeak();
        shown.View.SetBuffer(std::move(text));
        PaintPending(shown.View);
        const double ms = Milliseconds(timer);
        const qint64 viewPeak = StatusField("VmHWM:");
        std::printf("%.3f %lld %lld\n", ms,
                    static_cast<long long>(qMax(decodePeak, viewPeak) - before),
                    static_cast<long long>(viewPeak - decoded));
        return 0;
    }
    shown.View.SetBuffer(path.isEmpty() ? TextBuffer() : LoadedText(path));
    if (!shown.Show())
        return 3;
    PaintPending(shown.View);
    TextView& view = shown.View;
    // Idle time after opening samples how the text wraps; the figures are of the view after it.
    while (view.RefiningEstimate())
        QApplication::processEvents();
    const qsizetype length = view.Buffer().Length();
    if (name == QLatin1String("keys")) {
        // Start, middle and end of the document.
        for (qsizetype at : {qsizetype(0), length / 2, length}) {
            view.SetSelection(at, at);
            KeyMilliseconds(view, Qt::Key_A, Qt::NoModifier, 5);
            std::printf("%.4f ", KeyMilliseconds(view, Qt::Key_A, Qt::NoModifier, 50));
        }
        std::printf("\n");
    } else if (name == QLatin1String("keysOwnLine")) {
        // The same keystrokes as in an empty document, in the middle of the file: on a line of
        // their own, which Return makes, with the screen full of rows around it.
        const qsizetype at = view.Buffer().LineStart(view.Buffer().LineOf(length / 2));
        view.SetSelection(at, at);
        QTest::keyClick(&view, Qt::Key_Return);
        view.SetSelection(at, at);
        PaintPending(view);
        if (view.Buffer().LineLength(view.Buffer().LineOf(at)) != 0 ||
            view.VisibleRows() > view.Buffer().LineCount())
            return 2;
        KeyMilliseconds(view, Qt::Key_A, Qt::NoModifier, 5);
        std::printf("%.4f\n", KeyMilliseconds(view, Qt::Key_A, Qt::NoModifier, 50));
    } else if (name == QLatin1String("pages")) {
        KeyMilliseconds(view, Qt::Key_PageDown, Qt::NoModifier, 5);
        std::printf("%.4f ", KeyMilliseconds(view, Qt::Key_PageDown, Qt::NoModifier, 100));
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        PaintPending(view);
        std::printf("%.4f\n", Milliseconds(timer));
    } else if (name == QLatin1String("deleteAll")) {
        const auto [erase, undo] = EraseAllAndUndo(view);
        std::printf("%.3f %.3f\n", erase, undo);
        if (view.Buffer().Length() != length)
            return 2;
    } else if (name == QLatin1String("deleteAllEdited")) {
        // As above, after typing forty characters in the middle, so that the text is no longer
        // the pieces it was loaded as; with the peak's rise over the text held before.
        view.SetSelection(length / 2, length / 2);
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(&view, Qt::Key_A);
        PaintPending(view);
        const qsizetype edited = view.Buffer().Length();
        malloc_trim(0);
        const qint64 before = StatusField("VmRSS:");
        ResetPeak();
        const auto [erase, undo] = EraseAllAndUndo(view);
        std::printf("%.3f %.3f %lld\n", erase, undo,
                    static_cast<long long>(StatusField("VmHWM:") - before));
        if (view.Buffer().Length() != edited)
            return 2;
    } else if (name == QLatin1String("lasting")) {
        // What resizing and searching leave behind: after two rounds, which fill caches once and
        // move the C library's threshold for mapping large blocks (a backing store then comes
        // from the heap); after five more, which add at most a few pages the allocator keeps;
        // and after twenty-five more, which must add no more than that: nothing accumulates.
        const qint64 start = StatusField("VmRSS:");
        const auto round = [&view, length] {
            for (const QSize size :
                 {QSize(400, 300), QSize(1200, 900), QSize(300, 800), QSize(800, 600)}) {
                view.resize(size);
                PaintPending(view);
            }
            // Positions are counted from 1; 0 is "not found".
            const TextBuffer& buffer = view.Buffer();
            for (CaseMode mode : {CaseMode::MatchCase, CaseMode::IgnoreCase})
                if (FindInBuffer(buffer, u"not in the text", 1, mode) != 0)
                    return false;
            const qsizetype last =
                FindInBuffer(buffer, u"x\n", length - 100, CaseMode::IgnoreCase) - 1;
            if (last < 0)
                return false;
            view.SetSelection(last, last + 2);
            PaintPending(view);
            view.SetSelection(0, 0);
            PaintPending(view);
            return true;
        };
        if (!round() || !round())
            return 2;
        const qint64 warm = StatusField("VmRSS:");
        for (int i = 0; i < 5; ++i)
            if (!round())
                return 2;
        const qint64 five = StatusField("VmRSS:");
        for (int i = 0; i < 25; ++i)
            if (!round())
                return 2;
        std::printf("%lld %lld %lld\n", static_cast<long long>(warm - start),
                    static_cast<long long>(five - warm),
                    static_cast<long long>(StatusField("VmRSS:") - warm));
    } else if (name == QLatin1String("replaceAll")) {
        // A million hits, one per line, through the view against QString::replace alone; then
        // what the undo holds: the resident rise over the text before, with the freed memory
        // given back, and the bytes the change says it holds.
        QString plain = view.Buffer().Text();
        QElapsedTimer timer;
        timer.start();
        plain.replace(QStringLiteral("x\n"), QStringLiteral("y\n"));
        const double floor = Milliseconds(timer);
        plain = QString();
        malloc_trim(0);
        const qint64 before = StatusField("VmRSS:");
        qsizetype held = 0;
        timer.start();
        view.EditBuffer([&held](TextBuffer& buffer) {
            std::optional<ReplaceEachChange> change =
                ReplaceAllInBuffer(buffer, u"x\n", u"y\n", CaseMode::MatchCase);
            held = change ? change->HeldBytes() : 0;
            return change;
        });
        PaintPending(view);
        const double replace = Milliseconds(timer);
        malloc_trim(0);
        const qint64 rise = StatusField("VmRSS:") - before;
        timer.start();
        view.Undo();
        PaintPending(view);
        const double undo = Milliseconds(timer);
        timer.start();
        view.Redo();
        PaintPending(view);
        const double redo = Milliseconds(timer);
        std::printf("%.3f %.3f %.3f %.3f %lld %lld\n", floor, replace, undo, redo,
                    static_cast<long long>(rise), static_cast<long long>(held));
        if (view.Buffer().Length() != length)
            return 2;
    } else {
        return 1;
    }
    return 0;
}

// The medians, field by field, of three runs of one case in child processes.
QList<double> Measured(const QString& name, const QString& path) {
    QList<QList<double>> runs;
    for (int run = 0; run < 3; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {name, path});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::printf("  case %s failed\n", qPrintable(name));
            return {};
        }
        QList<double> fields;
        for (const QByteArray& field : child.readAllStandardOutput().simplified().split(' '))
            fields.append(field.toDouble());
        runs.append(fields);
    }
    QList<double> medians;
    for (qsizetype i = 0; i < runs[0].size(); ++i) {
        QList<double> values;
        for (const QList<double>& run : runs)
            values.append(run.value(i));
        std::sort(values.begin(), values.end());
        medians.append(values[1]);
    }
    return medians;
}

QString WriteFile(const QTemporaryDir& folder, const QString& name, const QString& text) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return QString();
    return path;
}

QString Lines(qsizetype bytes, int width) {
    QString line = QString(width - 1, u'x');
    for (int i = 5; i < width - 1; i += 6)
        line[i] = u' ';
    line += u'\n';
    QString text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    return text;
}

bool Target(const char* what, double value, const char* unit, double limit) {
    char label[128];
    std::snprintf(label, sizeof label, "%s (target <= %g %s)", what, limit, unit);
    Bench::Figure(label, value, unit);
    const bool met = value <= limit;
    if (!met)
        std::printf("  MISSED: %s\n", what);
    return met;
}

int RunAll() {
    QTemporaryDir folder;
    constexpr qsizetype MB = 1000 * 1000;
    const QString wide50 = WriteFile(folder, QStringLiteral("wide50.txt"), Lines(50 * MB, 80));
    const QString wide200 = WriteFile(folder, QStringLiteral("wide200.txt"), Lines(200 * MB, 80));
    const QString short50 = WriteFile(folder, QStringLiteral("short50.txt"), Lines(50 * MB, 50));
    const QString short26 = WriteFile(folder, QStringLiteral("short26.txt"), Lines(26 * MB, 26));
    const QString line10 =
        WriteFile(folder, QStringLiteral("line10.txt"), Lines(10 * MB, 10 * MB + 1).trimmed());
    const QString screen = WriteFile(folder, QStringLiteral("screen.txt"), Lines(8000, 80));
    if (wide50.isEmpty() || wide200.isEmpty() || short50.isEmpty() || line10.isEmpty() ||
        screen.isEmpty())
        return 1;
    bool met = true;
    std::printf("view\n");
    const struct {
        const char* Name;
        QString Path;
        double Ratio;
    } opens[] = {{"50 MB of 80-column lines", wide50, 3},
                 {"200 MB of 80-column lines", wide200, 3},
                 {"50 MB of 1M short lines", short50, 4}};
    for (const auto& open : opens) {
        const QList<double> floor = Measured(QStringLiteral("floor"), open.Path);
        const QList<double> shown = Measured(QStringLiteral("open"), open.Path);
        if (floor.isEmpty() || shown.size() < 3)
            return 1;
        const double fileBytes = double(QFile(open.Path).size());
        std::printf("  %s\n", open.Name);
        Bench::Figure("read and decode alone", floor[0], "ms");
        Bench::Figure("open to first paint", shown[0], "ms");
        met &= Target("open / read and decode", shown[0] / floor[0], "x", open.Ratio);
        met &= Target("peak while opening / file size", shown[1] / fileBytes, "x", 2.5);
        Bench::Figure("what the view adds to the decoded text", shown[2] / 1e6, "MB");
    }
    const QList<double> empty = Measured(QStringLiteral("keys"), QString());
    const QList<double> screenful = Measured(QStringLiteral("keys"), screen);
    const QList<double> large = Measured(QStringLiteral("keys"), wide200);
    const QList<double> ownLine = Measured(QStringLiteral("keysOwnLine"), wide200);
    const QList<double> inLine = Measured(QStringLiteral("keys"), line10);
    const QList<double> pages = Measured(QStringLiteral("pages"), wide200);
    const QList<double> erase = Measured(QStringLiteral("deleteAll"), wide50);
    const QList<double> eraseEdited = Measured(QStringLiteral("deleteAllEdited"), wide200);
    const QList<double> replaced = Measured(QStringLiteral("replaceAll"), short50);
    const QList<double> replaced26 = Measured(QStringLiteral("replaceAll"), short26);
    const QList<double> lasting = Measured(QStringLiteral("lasting"), wide50);
    if (empty.size() < 3 || screenful.size() < 3 || large.size() < 3 || ownLine.isEmpty() ||
        inLine.size() < 3 || pages.size() < 2 || erase.size() < 2 || eraseEdited.size() < 3 ||
        replaced.size() < 6 || replaced26.size() < 6 || lasting.isEmpty())
        return 1;
    std::printf("  keystrokes, key event to repaint done\n");
    Bench::Figure("empty document", empty[0], "ms");
    // A screenful of text costs its painting whatever the document's size.
    Bench::Figure("a screenful of text, middle", screenful[1], "ms");
    met &= Target("200 MB, start", large[0], "ms", 2);
    met &= Target("200 MB, middle", large[1], "ms", 2);
    met &= Target("200 MB, end", large[2], "ms", 2);
    met &= Target("200 MB, middle, on a line of its own", ownLine[0], "ms", 2);
    met &= Target("10 MB single line, start", inLine[0], "ms", 2);
    met &= Target("10 MB single line, middle", inLine[1], "ms", 2);
    met &= Target("10 MB single line, end", inLine[2], "ms", 2);
    // The same keystrokes as in the empty document: letters on a short line of their own. In
    // the middle of an 80-column line they make it wrap, two long rows drawn a key instead of
    // one short one, which is what the plain middle figure compares.
    met &= Target("200 MB middle (own line) / empty", ownLine[0] / empty[0], "x", 1.5);
    Bench::Figure("200 MB middle / empty (a wrapping line against a short one)",
                  large[1] / empty[0], "x");
    met &= Target("200 MB middle / a screenful", large[1] / screenful[1], "x", 1.5);
    std::printf("  memory, 50 MB open\n");
    Bench::Figure("what two rounds of resizing and searching leave", lasting[0] / 1e6, "MB");
    Bench::Figure("what five more rounds add", lasting.value(1) / 1e6, "MB");
    met &= Target("what thirty more rounds add", lasting.value(2) / 1e6, "MB", 0.25);
    std::printf("  moving and erasing\n");
    met &= Target("Page Down in 200 MB", pages[0], "ms", 5);
    met &= Target("Ctrl+End in 200 MB", pages[1], "ms", 20);
    met &= Target("Select All + Delete in 50 MB", erase[0], "ms", 50);
    met &= Target("its undo", erase[1], "ms", 50);
    met &= Target("Select All + Delete in 200 MB after typing", eraseEdited[0], "ms", 20);
    met &= Target("its undo", eraseEdited[1], "ms", 20);
    // Nothing beyond the pieces: the cut keeps the subtree it took and the undo moves it back;
    // what rises is the view's own (a list of the 50,000 pieces would be 4 to 8 MB).
    met &= Target("its peak rise over the text held", eraseEdited[2] / 1e6, "MB", 1);
    for (const auto& [size, figures] :
         {std::pair{"26 MB", replaced26}, std::pair{"50 MB", replaced}}) {
        std::printf("  Replace All, a million hits in %s\n", size);
        Bench::Figure("QString::replace alone", figures[0], "ms");
        Bench::Figure("through the view", figures[1], "ms");
        Bench::Figure("its undo", figures[2], "ms");
        Bench::Figure("its redo", figures[3], "ms");
        Bench::Figure("resident rise the undo keeps", figures[4] / 1e6, "MB");
        Bench::Figure("bytes the undo's change holds", figures[5], "");
        met &= Target("through the view / QString::replace", figures[1] / figures[0], "x", 2);
        met &= Target("its undo / the replace", figures[2] / figures[1], "x", 1);
        met &= Target("its redo / the replace", figures[3] / figures[1], "x", 1);
        // The gaps, a byte or two a hit, and the two texts.
        met &= Target("what the undo holds, bytes a hit", figures[5] / 1e6, "", 2);
    }
    Bench::Verdict("every view target", met);
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc >= 2)
        return RunCase(QString::fromLocal8Bit(argv[1]),
                       argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QString());
    return RunAll();
}

// Loading and saving large documents through the main window, against reading and decoding the
// same file alone, the floor of any load. Each figure comes from a fresh child process, so that one
// measurement's freed memory cannot flatter the next; the median of a few runs is shown.
//
//   bench_files            runs every case and prints the table; fails when a target is missed
//   bench_files CASE FILE  runs one case and prints "milliseconds peak-bytes"
//   bench_files --large FILE  opens, searches and saves one (large) file, each in a fresh process,
//                          and prints the figures, for files too large to make here

#include "BenchSupport.h"
#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "files/Document.h"
#include "files/DocumentFile.h"
#include "files/DocumentFormat.h"
#include "search/SearchSession.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
using Bench::ResetPeak;
using Bench::StatusField;

QString DecodedText(const QString& path) {
    return DecodeDocument(ReadDocumentFile(path).Bytes).Text;
}

struct Figures {
    double Milliseconds = 0;
    qint64 PeakBytes = 0;
};

void Print(const Figures& f) {
    std::printf("%.1f %lld\n", f.Milliseconds, static_cast<long long>(f.PeakBytes));
}

// One measurement, in this process.
int RunCase(const QString& name, const QString& path) {
    QTemporaryDir settingsFolder;
    SettingsStore store(settingsFolder.filePath(QStringLiteral("Tyloran.conf")));
    Bench::SilentPlatform platform(6); // Yes to the large-file question
    Figures f;
    QElapsedTimer timer;
    if (name == QLatin1String("ReadDecode")) {
        // The file read whole and decoded, with no window: what no load can do without.
        const qint64 before = StatusField("VmRSS:");
        ResetPeak();
        timer.start();
        const QString text = DecodedText(path);
        f.Milliseconds = double(timer.nsecsElapsed()) / 1e6;
        f.PeakBytes = StatusField("VmHWM:") - before;
        if (text.isEmpty())
            return 2;
    } else if (name == QLatin1String("ReadDecodeBlocks")) {
        // The file read a megabyte at a time, each block decoded onto the end of one string
        // made once for the text: what a load that decodes and holds the text cannot do
        // without.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        QByteArray block(1 << 20, Qt::Uninitialized);
        // In the encoding the editor reads the file in: UTF-8, else Windows-1252.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        utf8(file.read(block.size()));
        file.seek(0);
        QStringDecoder decoder =
            utf8.hasError() ? QStringDecoder("windows-1252") : QStringDecoder(QStringDecoder::Utf8);
        QString text;
        const qint64 before = StatusField("VmRSS:");
        ResetPeak();
        timer.start();
        text.reserve(file.size() + 4);
        for (qint64 got; (got = file.read(block.data(), block.size())) > 0;) {
            const qsizetype size = text.size();
            text.resize(size + decoder.requiredSpace(got));
            text.truncate(
                decoder.appendToBuffer(text.data() + size, QByteArrayView(block.data(), got)) -
                text.constData());
        }
        f.Milliseconds = double(timer.nsecsElapsed()) / 1e6;
        f.PeakBytes = StatusField("VmHWM:") - before;
        if (text.isEmpty())
            return 2;
    } else if (name == QLatin1String("Find")) {
        // A Find of a term the text lacks, so that it reads all of it, as the Find button runs it.
        frmMainForm window(store, platform);
        window.Form_Load();
        window.show();
        window.LoadDocument(path, QFileInfo(path).fileName());
        QApplication::processEvents();
        const qint64 before = StatusField("VmRSS:");
        ResetPeak();
        timer.start();
        window.searchSession().Find(QStringLiteral("quartz"), CaseMode::MatchCase, 0);
        f.Milliseconds = double(timer.nsecsElapsed()) / 1e6;
        f.PeakBytes = StatusField("VmHWM:") - before;
        if (window.document().FullPathToFile() != path)
            return 2;
    } else if (name == QLatin1String("LoadDocument")) {
        frmMainForm window(store, platform);
        window.Form_Load();
        window.show();
        QApplication::processEvents();
        const qint64 before = StatusField("VmRSS:");
        ResetPeak();
        timer.start();
        window.LoadDocument(path, QFileInfo(path).fileName());
        f.Milliseconds = double(timer.nsecsElapsed()) / 1e6;
        f.PeakBytes = StatusField("VmHWM:") - before;
        if (window.document().FullPathToFile() != path)
            return 2;
    } else if (name == QLatin1String("Save")) {
        frmMainForm window(store, platform);
        window.Form_Load();
        window.show();
        window.LoadDocument(path, QFileInfo(path).fileName());
        QApplication::processEvents();
        const qint64 before = StatusField("VmRSS:");
        ResetPeak();
        timer.start();
        window.mnuSave_Click();
        f.Milliseconds = double(timer.nsecsElapsed()) / 1e6;
        f.PeakBytes = StatusField("VmHWM:") - before;
        if (window.document().IsModified() || QFileInfo(path).size() == 0)
            return 2;
    } else if (name == QLatin1String("SaveEdited")) {
        // A save after a keystroke in the middle, so that the text is in pieces, not the one
        // string it was loaded as.
        frmMainForm window(store, platform);
        window.Form_Load();
        window.show();
        window.LoadDocument(path, QFileInfo(path).fileName());
        ClientTextArea& area = *window.txtClientArea;
        area.SetSelection(area.Buffer().Length() / 2, area.Buffer().Length() / 2);
        area.ReplaceSelection(u"x", EditKind::Typing);
        QApplication::processEvents();
        const qint64 before = StatusField("VmRSS:");
        ResetPeak();
        timer.start();
        window.mnuSave_Click();
        f.Milliseconds = double(timer.nsecsElapsed()) / 1e6;
        f.PeakBytes = StatusField("VmHWM:") - before;
        if (window.document().IsModified() || QFileInfo(path).size() == 0)
            return 2;
    } else if (name == QLatin1String("WriteFloor")) {
        // The same bytes written to a new file beside it, flushed and renamed over it: what
        // no safe save can do without.
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            return 2;
        const QByteArray bytes = source.readAll();
        source.close();
        const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".floor"));
        timer.start();
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return 2;
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t written =
                ::write(fd, bytes.constData() + at,
                        size_t(std::min<qsizetype>(1 << 20, bytes.size() - at)));
            if (written <= 0)
                return 2;
            at += written;
        }
        if (::fsync(fd) != 0 || ::close(fd) != 0 ||
            ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
            return 2;
        f.Milliseconds = double(timer.nsecsElapsed()) / 1e6;
    } else if (name == QLatin1String("repaint")) {
        // A paint after the load, as at every blink of the caret.
        frmMainForm window(store, platform);
        window.Form_Load();
        window.show();
        window.LoadDocument(path, QFileInfo(path).fileName());
        // Rendering runs the text area's paint as a blink of the caret does, also offscreen.
        QWidget* viewport = window.txtClientArea->viewport();
        QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
        viewport->render(&image);
        const int paints = 5;
        timer.start();
        for (int i = 0; i < paints; ++i)
            viewport->render(&image);
        f.Milliseconds = double(timer.nsecsElapsed()) / 1e6 / paints;
        f.PeakBytes = StatusField("VmHWM:");
    } else {
        return 2;
    }
    Print(f);
    return 0;
}

// The figures of one run of a case in a fresh process; negative when it failed.
Figures RunChild(const QString& name, const QString& path) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {name, path});
    child.waitForFinished(-1);
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || out.size() != 2) {
        std::fprintf(stderr, "%s failed\n", qPrintable(name));
        return {-1, -1};
    }
    return {out[0].toDouble(), out[1].toLongLong()};
}

Figures Median(QList<Figures> runs) {
    QList<double> times;
    QList<qint64> peaks;
    for (const Figures& f : runs) {
        if (f.Milliseconds < 0)
            return f;
        times.append(f.Milliseconds);
        peaks.append(f.PeakBytes);
    }
    std::sort(times.begin(), times.end());
    std::sort(peaks.begin(), peaks.end());
    return {times[times.size() / 2], peaks[peaks.size() / 2]};
}

// The median figures of cases run in turn in fresh processes, so that a busy spell of the
// machine weighs on all of them alike.
QList<Figures> Measure(const QStringList& names, const QString& path, int runs) {
    QList<QList<Figures>> figures(names.size());
    for (int i = 0; i < runs; ++i)
        for (qsizetype n = 0; n < names.size(); ++n)
            figures[n].append(RunChild(names[n], path));
    QList<Figures> medians;
    for (const QList<Figures>& f : figures)
        medians.append(Median(f));
    return medians;
}

Figures Measure(const QString& name, const QString& path, int runs) {
    return Measure(QStringList{name}, path, runs).first();
}

// Lines of 20 to 110 characters, CR LF, now and then a character beyond ASCII.
void WriteText(const QString& path, qint64 bytes, bool oneLine) {
    static const char* const words[] = {"editor", "plain", "text",        "file", "caf\xc3\xa9",
                                        "line",   "of",    "Tyloran",     "a",    "window",
                                        "save",   "load",  "\xe2\x82\xac"};
    QByteArray text;
    text.reserve(bytes + 200);
    quint32 seed = 12345;
    int lineLength = 0;
    while (text.size() < bytes) {
        seed = seed * 1103515245u + 12345u;
        text.append(words[(seed >> 16) % 13]);
        lineLength += 6;
        if (!oneLine && lineLength > int(20 + (seed >> 8) % 90)) {
            text.append("\r\n");
            lineLength = 0;
        } else {
            text.append(' ');
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Lines of 73 ASCII characters and LF.
void WriteAscii(const QString& path, qint64 bytes) {
    QByteArray line(73, 'x');
    for (int i = 9; i < line.size(); i += 10)
        line[i] = ' ';
    line.append('\n');
    QFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    for (qint64 at = 0; written && at + line.size() <= bytes; at += line.size())
        written = file.write(line) == line.size();
    if (!written)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Lines of 73 characters (the one given, a blank every tenth) and LF.
void WriteLines(const QString& path, qint64 bytes, const QByteArray& character) {
    QByteArray line;
    for (int i = 0; i < 73; ++i)
        line.append(i % 10 == 9 ? QByteArray(" ") : character);
    line.append('\n');
    QFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    for (qint64 at = 0; written && at + line.size() <= bytes; at += line.size())
        written = file.write(line) == line.size();
    if (!written)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

double Mb(qint64 bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

// Figures of one large file, each case in a fresh process.
int RunLarge(const QString& path) {
    std::printf("%-28s %10s %10s\n", "case", "time ms", "peak MB");
    for (const char* name :
         {"ReadDecodeBlocks", "LoadDocument", "Find", "WriteFloor", "SaveEdited"}) {
        const Figures f = RunChild(QString::fromLatin1(name), path);
        std::printf("%-28s %10.1f %10.1f\n", name, f.Milliseconds, Mb(f.PeakBytes));
    }
    return 0;
}

int RunAll() {
    // Beside the build, on the disk the user's files live on, not in a memory file system.
    QTemporaryDir folder(QDir::current().filePath(QStringLiteral("bench-files-XXXXXX")));
    bool met = true;
    std::printf("%-28s %10s %10s   %s\n", "case", "time ms", "peak MB", "target");
    for (const int size : {10, 50}) {
        const QString path = folder.filePath(QStringLiteral("text-%1mb.txt").arg(size));
        WriteText(path, qint64(size) << 20, false);
        const int runs = size == 10 ? 5 : 3;
        const QList<Figures> pair =
            Measure({QStringLiteral("ReadDecode"), QStringLiteral("LoadDocument")}, path, runs);
        const Figures base = pair[0];
        const Figures load = pair[1];
        // The whole load through the window, painting aside, within 3x of its floor.
        const double timeRatio = load.Milliseconds / base.Milliseconds;
        const bool loadMet = timeRatio <= 3 && base.Milliseconds > 0 && load.Milliseconds >= 0;
        met = met && loadMet;
        std::printf("%-28s %10.1f %10.1f\n",
                    qPrintable(QStringLiteral("read and decode %1 MB").arg(size)),
                    base.Milliseconds, Mb(base.PeakBytes));
        std::printf("%-28s %10.1f %10.1f   time x%.2f (<= 3): %s\n",
                    qPrintable(QStringLiteral("LoadDocument %1 MB").arg(size)), load.Milliseconds,
                    Mb(load.PeakBytes), timeRatio, loadMet ? "met" : "MISSED");
        const Figures save = Measure(QStringLiteral("Save"), path, runs);
        const bool saveMet = size != 50 || (save.Milliseconds >= 0 && save.Milliseconds < 500);
        met = met && saveMet;
        std::printf("%-28s %10.1f %10.1f   %s\n",
                    qPrintable(QStringLiteral("Save %1 MB").arg(size)), save.Milliseconds,
                    Mb(save.PeakBytes),
                    size == 50 ? (saveMet ? "< 500 ms: met" : "< 500 ms: MISSED") : "");
    }
    // A load through the window against reading and decoding in blocks, and its peak over the
    // empty editor against the file's size: Latin-1 text takes a byte a character.
    struct Kind {
        const char* Name;
        QByteArray Character;
        bool Latin1;
    };
    for (const Kind& kind : {Kind{"ASCII", "x", true}, Kind{"Windows-1252", "\xe9", true},
                             Kind{"UTF-8 U+4E00", "\xe4\xb8\x80", false}}) {
        for (const int size : {50, 200, 1024}) {
            if (!kind.Latin1 && size != 200)
                continue;
            if (kind.Latin1 && kind.Character != "x" && size == 1024)
                continue;
            const QString path = folder.filePath(QStringLiteral("kind-%1mb.txt").arg(size));
            WriteLines(path, qint64(size) << 20, kind.Character);
            const QList<Figures> pair = Measure(
                {QStringLiteral("ReadDecodeBlocks"), QStringLiteral("LoadDocument")}, path, 3);
            const double ratio = pair[1].Milliseconds / pair[0].Milliseconds;
            const double perByte = double(pair[1].PeakBytes) / double(QFileInfo(path).size());
            const bool loadMet = pair[0].Milliseconds > 0 && pair[1].Milliseconds >= 0 &&
                                 (!kind.Latin1 || (ratio <= 1.5 && perByte <= 1.2));
            met = met && loadMet;
            const QString name = QStringLiteral("%1 MB %2").arg(size).arg(kind.Name);
            std::printf("%-28s %10.1f %10.1f\n",
                        qPrintable(QStringLiteral("read+decode blocks ") + name),
                        pair[0].Milliseconds, Mb(pair[0].PeakBytes));
            std::printf("%-28s %10.1f %10.1f   time x%.2f%s, peak x%.2f the file%s: %s\n",
                        qPrintable(QStringLiteral("LoadDocument ") + name), pair[1].Milliseconds,
                        Mb(pair[1].PeakBytes), ratio, kind.Latin1 ? " (<= 1.5)" : "", perByte,
                        kind.Latin1 ? " (<= 1.2)" : "", loadMet ? "met" : "MISSED");
            QFile::remove(path);
        }
    }
    // A save after an edit against writing the same bytes safely.
    for (const int size : {50, 200}) {
        const QString path = folder.filePath(QStringLiteral("edited-%1mb.txt").arg(size));
        WriteAscii(path, qint64(size) << 20);
        const QList<Figures> pair =
            Measure({QStringLiteral("WriteFloor"), QStringLiteral("SaveEdited")}, path, 3);
        const double ratio = pair[1].Milliseconds / pair[0].Milliseconds;
        const bool editedMet = pair[0].Milliseconds > 0 && pair[1].Milliseconds >= 0 &&
                               ratio <= 2 && Mb(pair[1].PeakBytes) < 16;
        met = met && editedMet;
        std::printf("%-28s %10.1f %10s\n",
                    qPrintable(QStringLiteral("write+fsync+rename %1 MB").arg(size)),
                    pair[0].Milliseconds, "");
        std::printf("%-28s %10.1f %10.1f   time x%.2f (<= 2), peak < 16 MB: %s\n",
                    qPrintable(QStringLiteral("Save %1 MB after an edit").arg(size)),
                    pair[1].Milliseconds, Mb(pair[1].PeakBytes), ratio,
                    editedMet ? "met" : "MISSED");
        QFile::remove(path);
    }
    // A second name makes the save rewrite the file in place, after a copy of its old bytes.
    const QString linked = folder.filePath(QStringLiteral("text-50mb.txt"));
    if (::link(QFile::encodeName(linked).constData(),
               QFile::encodeName(linked + QStringLiteral(".second")).constData()) == 0) {
        const Figures inPlace = Measure(QStringLiteral("Save"), linked, 3);
        std::printf("%-28s %10.1f %10.1f\n", "Save 50 MB in place", inPlace.Milliseconds,
                    Mb(inPlace.PeakBytes));
    }
    const QString longLine = folder.filePath(QStringLiteral("one-line-10mb.txt"));
    WriteText(longLine, qint64(10) << 20, true);
    const Figures load = Measure(QStringLiteral("LoadDocument"), longLine, 1);
    std::printf("%-28s %10.1f %10.1f\n", "LoadDocument one 10 MB line", load.Milliseconds,
                Mb(load.PeakBytes));
    // Each blink of the caret paints; a paint must not lay the line out again.
    const Figures paint = Measure(QStringLiteral("repaint"), longLine, 1);
    const bool paintMet = paint.Milliseconds >= 0 && paint.Milliseconds < 50;
    met = met && paintMet;
    std::printf("%-28s %10.1f %10s   < 50 ms: %s\n", "paint after that load", paint.Milliseconds,
                "", paintMet ? "met" : "MISSED");
    // Without blanks Qt's word wrapping would search ahead on every line it fills.
    const QString blob = folder.filePath(QStringLiteral("one-line-no-blanks-2mb.txt"));
    {
        QFile file(blob);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(2 << 20, 'x')) != (2 << 20))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(blob));
    }
    const Figures blobLoad = Measure(QStringLiteral("LoadDocument"), blob, 1);
    const bool blobMet = blobLoad.Milliseconds >= 0 && blobLoad.Milliseconds < 2000;
    met = met && blobMet;
    std::printf("%-28s %10.1f %10.1f   < 2000 ms: %s\n", "LoadDocument 2 MB, no blanks",
                blobLoad.Milliseconds, Mb(blobLoad.PeakBytes), blobMet ? "met" : "MISSED");
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--large"))
        return RunLarge(args[2]);
    if (args.size() == 3) {
        // The offscreen platform's notices would bury the figures.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return RunCase(args[1], args[2]);
    }
    return RunAll();
}

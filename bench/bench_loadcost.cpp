// What loading a document really costs in memory, against the estimates the memory checks use.
// Each file shape is loaded through the main window and painted once, in a fresh child process;
// the figures are the growth of the address space (what a limit such as `prlimit --as` counts)
// and of the resident memory at their peaks, per character and per line. The undo is measured
// without recovery records, as the estimate counts it, and with them in the last column.
//
//   bench_loadcost            runs every shape and prints the table; fails when an estimate
//                             falls short of a measured peak
//   bench_loadcost FILE       loads one file and prints "address-space-bytes resident-bytes"
//   bench_loadcost --undo FILE   the same for a load, then Select All, Delete and Undo
//   bench_loadcost --paste FILE  the same for the text area alone pasting the decoded text

#include "BenchSupport.h"
#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "files/Document.h"
#include "files/DocumentFile.h"
#include "files/DocumentFormat.h"
#include "files/LoadCost.h"
#include "platform/Platform.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {
using Bench::ResetPeak;
using Bench::StatusField;

// What a child measures: a whole load through the window, the same followed by a removal of all
// the text and its undo, or the text area alone taking the decoded text as a paste does.
enum class Measured { Load, Undone, Pasted };

int RunCase(const QString& path, Measured measured) {
    QTemporaryDir settingsFolder;
    SettingsStore store(settingsFolder.filePath(QStringLiteral("Tyloran.conf")));
    Bench::SilentPlatform platform(6); // Yes to the large-file question
    frmMainForm window(store, platform);
    window.Form_Load();
    window.show();
    QApplication::processEvents();
    QWidget* viewport = window.txtClientArea->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    viewport->render(&image);
    QString text;
    if (measured == Measured::Pasted)
        text = DecodeDocument(ReadDocumentFile(path).Bytes).Text;
    const qint64 spaceBefore = StatusField("VmSize:");
    const qint64 residentBefore = StatusField("VmRSS:");
    ResetPeak();
    switch (measured) {
    case Measured::Load:
    case Measured::Undone:
        window.LoadDocument(path, QFileInfo(path).fileName());
        if (window.document().FullPathToFile() != path)
            return 2;
        if (measured == Measured::Undone) {
            window.txtClientArea->SelectAll();
            window.txtClientArea->DeleteSelection();
            window.txtClientArea->Undo();
        }
        break;
    case Measured::Pasted:
        window.txtClientArea->InsertCheckingMemory(text);
        break;
    }
    // A new width, as when the window is first shown after a load from the command line or
    // resized later, lays out what is shown again; the paint then shapes it.
    window.resize(window.width() + 100, window.height());
    QApplication::processEvents();
    image = QImage(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    viewport->render(&image);
    std::printf("%lld %lld\n", static_cast<long long>(StatusField("VmPeak:") - spaceBefore),
                static_cast<long long>(StatusField("VmHWM:") - residentBefore));
    return 0;
}

// Runs this program on the arguments and returns its figures. Recovery records go to a folder
// of the child's own, or nowhere when keeping them is not wanted.
QList<QByteArray> RunChild(const QStringList& arguments, bool recovery = true) {
    QTemporaryDir state;
    // A folder under a file cannot be made: the child keeps no records.
    QFile blocker(state.filePath(QStringLiteral("file")));
    if (!recovery && !blocker.open(QIODevice::WriteOnly))
        return {};
    QProcess child;
    // Each thread's first allocation would reserve a malloc arena of 64 MB it may never use,
    // as many as the threads that happen to allocate; under a limit such a reservation fails
    // harmlessly. One arena leaves the address space the text really takes.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"),
                       recovery ? state.path() : blocker.fileName());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    if (child.exitCode() != 0)
        return {};
    return child.readAllStandardOutput().trimmed().split(' ');
}

struct Shape {
    const char* Name;
    qint64 Lines;
    int LineLength; // characters before the line break
    bool CrLf = false;
    QByteArray Character = "x"; // as the file writes it
};

void WriteShape(const QString& path, const Shape& shape) {
    QByteArray line;
    for (int i = 0; i < shape.LineLength; ++i)
        line.append(i % 10 == 9 ? QByteArray(" ") : shape.Character);
    if (shape.CrLf)
        line.append('\r');
    line.append('\n');
    QFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    for (qint64 i = 0; written && i < shape.Lines; ++i)
        written = file.write(line) == line.size();
    if (!written)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

QByteArray HeadOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

int RunAll() {
    const Shape shapes[] = {
        {"line feeds only", 2000000, 0},
        {"lines of 10", 1000000, 10},
        {"lines of 73 (74 bytes)", 400000, 73},
        {"lines of 1000", 20000, 1000},
        {"lines of 20000", 1000, 20000},
        {"one line of 10 MB", 1, 10000000},
        {"one line of 2 MB", 1, 2000000},
        {"CR LF only", 2000000, 0, true},
        {"lines of 10, CR LF", 1000000, 10, true},
        {"73, Windows-1252 \xe9", 400000, 73, false, "\xe9"},
        {"73, Windows-1252 \x80", 400000, 73, false, "\x80"},
        {"73, UTF-8 U+4E00", 400000, 73, false, "\xe4\xb8\x80"},
    };
    QTemporaryDir folder(QDir::current().filePath(QStringLiteral("bench-loadcost-XXXXXX")));
    bool met = true;
    std::printf("%-22s %5s %8s | %8s %8s %8s %8s %8s | %8s %8s %8s | %7s | %s\n", "shape", "Mchar",
                "lines", "space", "resident", "undo sp.", "undo res", "estimate", "paste sp.",
                "paste res", "estimate", "covered", "undo res., recovery on");
    for (const Shape& shape : shapes) {
        const QString path = folder.filePath(QStringLiteral("shape.txt"));
        WriteShape(path, shape);
        const QString text = DecodeDocument(ReadDocumentFile(path).Bytes).Text;
        const TextShape measured = ShapeOf(text);
        const QList<QByteArray> out = RunChild({path});
        const QList<QByteArray> area = RunChild({QStringLiteral("--undo"), path}, false);
        const QList<QByteArray> recorded = RunChild({QStringLiteral("--undo"), path});
        const QList<QByteArray> paste = RunChild({QStringLiteral("--paste"), path});
        if (out.size() != 2 || area.size() != 2 || paste.size() != 2 || recorded.size() != 2) {
            std::printf("%-26s failed\n", shape.Name);
            met = false;
            continue;
        }
        const qint64 space = out[0].toLongLong();
        const qint64 resident = out[1].toLongLong();
        const qint64 areaSpace = area[0].toLongLong();
        const qint64 areaResident = area[1].toLongLong();
        const qint64 pasteSpace = paste[0].toLongLong();
        const qint64 pasteResident = paste[1].toLongLong();
        const qint64 recordedResident = recorded[1].toLongLong();
        // A load, and its undo of a removal of everything, against the one estimate a load is
        // checked with; a paste against its own.
        const qint64 estimate = LoadCost(QFileInfo(path).size(), HeadOf(path));
        const qint64 areaEstimate = TextAreaCost(measured);
        const bool covered = estimate >= qMax(resident, areaResident) &&
                             estimate >= qMax(space, areaSpace) && areaEstimate >= pasteResident &&
                             areaEstimate >= pasteSpace;
        met = met && covered;
        const double mb = 1024.0 * 1024.0;
        std::printf("%-22s %5.1f %8lld | %8.1f %8.1f %8.1f %8.1f %8.1f | %8.1f %8.1f %8.1f | %7s "
                    "| %8.1f\n",
                    shape.Name, double(measured.Characters) / mb,
                    static_cast<long long>(measured.Lines), double(space) / mb,
                    double(resident) / mb, double(areaSpace) / mb, double(areaResident) / mb,
                    double(estimate) / mb, double(pasteSpace) / mb, double(pasteResident) / mb,
                    double(areaEstimate) / mb, covered ? "met" : "MISSED",
                    double(recordedResident) / mb);
    }
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 2 || args.size() == 3) {
        // The offscreen platform's notices would bury the figures.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        const QString mode = args.size() == 3 ? args[1] : QString();
        return RunCase(args.last(), mode == QLatin1String("--undo")    ? Measured::Undone
                                    : mode == QLatin1String("--paste") ? Measured::Pasted
                                                                       : Measured::Load);
    }
    return RunAll();
}

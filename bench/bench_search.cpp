// Search and Replace All on large documents. Prints figures and checks the targets:
// Search answers well under 100 ms on 50 MB; every operation grows linearly (doubling the text
// at most doubles the time, plus 30%); Replace All on the buffer is at most 3x one
// QString::replace over the same text. Prints a missed target as a MISS and exits with 1.
#include "BenchSupport.h"
#include "app/ClientTextArea.h"
#include "app/RecoveryKeeper.h"
#include "app/frmMainForm.h"
#include "search/BufferSearch.h"
#include "search/SearchSession.h"
#include "search/SearchTextBox.h"
#include "search/frmFindReplace.h"
#include "settings/SettingsStore.h"
#include "text/TextBuffer.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr qsizetype MB = 1000 * 1000;

// Bench::MakeWords, where "zebra" occurs once, near the end; "quartz" never.
QString MakeText(qsizetype size) {
    QString text = Bench::MakeWords(size);
    text.replace(size - size / 100, 5, QStringLiteral("zebra"));
    return text;
}

// The fastest of some runs: the run least disturbed by the rest of the machine. `prepare`
// runs before each timed run, untimed.
double Milliseconds(const std::function<void()>& run, int repeats,
                    const std::function<void()>& prepare = {}) {
    double best = 0;
    for (int i = 0; i < repeats; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        best = i == 0 ? ms : std::min(best, ms);
    }
    return best;
}

long ResidentMegabytes() {
    FILE* status = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (status) {
        if (std::fscanf(status, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(status);
    }
    return resident * 4096 / (1024 * 1024);
}

struct Figures {
    std::map<std::string, double> ms;        // ours: each must grow linearly
    std::map<std::string, double> reference; // Qt's, to compare with
    // What the recovery record was written after each, against the hits it replaced.
    std::map<std::string, double> recorded;
    double hits = 0;
};

Figures Run(qsizetype size, QTemporaryDir& folder) {
    Figures f;
    std::printf("-- %lld MB\n", (long long)(size / MB));
    const QString text = MakeText(size);
    SettingsStore store(folder.path() + QStringLiteral("/Tyloran.conf"));
    Bench::SilentPlatform platform(7); // No to the restart question
    frmMainForm window(store, platform);
    window.resize(800, 600);
    window.show();
    QElapsedTimer timer;
    timer.start();
    window.txtClientArea->SetText(text);
    QApplication::processEvents();
    std::printf("  setting the text (no search yet)      %9.1f ms\n", double(timer.elapsed()));

    const long before = ResidentMegabytes();
    // A Find from the start of the text, as the Find button runs it.
    const auto search = [&](const QString& term, CaseMode mode) {
        window.searchSession().Find(term, mode, 0);
    };
    f.ms["first search of the session"] =
        Milliseconds([&] { search("zebra", CaseMode::MatchCase); }, 1);
    std::printf("  kept copy of the text                 %9ld MB\n", ResidentMegabytes() - before);
    f.ms["search near the end"] = Milliseconds([&] { search("zebra", CaseMode::MatchCase); }, 9);
    f.ms["search, absent term"] = Milliseconds([&] { search("quartz", CaseMode::MatchCase); }, 9);
    f.ms["first search ignoring case"] =
        Milliseconds([&] { search("ZEBRA", CaseMode::IgnoreCase); }, 1);
    f.ms["search near the end ignoring case"] =
        Milliseconds([&] { search("ZEBRA", CaseMode::IgnoreCase); }, 9);
    f.ms["search, absent term ignoring case"] =
        Milliseconds([&] { search("QUARTZ", CaseMode::IgnoreCase); }, 9);
    f.ms["search after a keystroke"] =
        Milliseconds([&] { search("zebra", CaseMode::IgnoreCase); }, 7,
                     [&] {
                         window.txtClientArea->SetSelection(size / 2, size / 2);
                         window.txtClientArea->InsertCheckingMemory(u"x");
                     });
    timer.restart();
    window.txtClientArea->SetText(text);
    QApplication::processEvents();
    std::printf("  setting the text (copy kept)          %9.1f ms\n", double(timer.elapsed()));
    f.ms["search after setting the text"] =
        Milliseconds([&] { search("zebra", CaseMode::IgnoreCase); }, 1);

    // Replace All on the buffer, as the session runs it without the window, against
    // QString::replace over the same text. With a replacement of the term's length
    // QString::replace works in place and in linear time; with a longer one it moves the rest
    // of the text again and again, so it is no yardstick there.
    const QString term = QStringLiteral("cat");
    const QString replacement = QStringLiteral("dog");
    QString replaced;
    TextBuffer buffer;
    const auto freshBuffer = [&] { buffer = TextBuffer(text); };
    const auto replaceAll = [&](CaseMode mode) {
        return [&buffer, &term, &replacement, mode] {
            ReplaceAllInBuffer(buffer, term, replacement, mode);
        };
    };
    f.reference["QString::replace"] = Milliseconds(
        [&] { replaced = QString(text).replace(term, replacement, Qt::CaseSensitive); }, 3);
    f.ms["Replace All on the buffer"] =
        Milliseconds(replaceAll(CaseMode::MatchCase), 3, freshBuffer);
    Bench::Verdict("Replace All on the buffer gives the text QString::replace gives",
                   buffer.Text() == replaced);
    f.reference["QString::replace ignoring case"] = Milliseconds(
        [&] { replaced = QString(text).replace(term, replacement, Qt::CaseInsensitive); }, 3);
    f.ms["Replace All on the buffer ignoring case"] =
        Milliseconds(replaceAll(CaseMode::IgnoreCase), 3, freshBuffer);
    buffer = TextBuffer();

    // The whole command: the dialog's Replace All, one undoable edit of the text area, then
    // the one Undo that brings the text back.
    const QString longer = QStringLiteral("mouse");
    const QString expected = QString(text).replace(term, longer, Qt::CaseSensitive);
    window.mnuFindReplace_Click();
    frmFindReplace* dialog = window.findReplaceDialog;
    dialog->txtSearchTerm->setText(term);
    dialog->txtReplaceWithString->setText(longer);
    dialog->chkCaseSense->setChecked(true);
    f.ms["Replace All command"] = Milliseconds([&] { dialog->cmdReplace->click(); }, 1);
    Bench::Verdict("the Replace All command gives the text QString::replace gives",
                   window.txtClientArea->Text() == expected);
    // Everything handed to the recovery record's disk thread so far, written: the first
    // change of a text set from outside starts the record with the text itself.
    RecoveryKeeper& keeper = window.recoveryKeeper();
    const auto written = [&keeper] {
        const qint64 before = keeper.Record() ? keeper.Record()->BytesWritten() : 0;
        keeper.FlushNow();
        keeper.Store()->WaitForDisk();
        return double(keeper.Record() ? keeper.Record()->BytesWritten() - before : -1);
    };
    written();
    f.ms["its Undo"] = Milliseconds([&] { window.txtClientArea->Undo(); }, 1);
    Bench::Verdict("one Undo brings back the text", window.txtClientArea->Text() == text);
    f.recorded["the Undo of Replace All"] = written();
    f.ms["its Redo"] = Milliseconds([&] { window.txtClientArea->Redo(); }, 1);
    Bench::Verdict("its Redo gives the replaced text again",
                   window.txtClientArea->Text() == expected);
    f.recorded["its Redo"] = written();
    window.searchSession().ReplaceAll(longer, term, CaseMode::MatchCase);
    Bench::Verdict("Replace All back again gives the text", window.txtClientArea->Text() == text);
    f.recorded["a Replace All after them"] = written();
    f.hits = double(text.count(term));

    // The search alone on a text that defeats the quick filter: one character over and over.
    const TextBuffer repetitive(QString(size, QLatin1Char('a')));
    const QString hard =
        QString(20, QLatin1Char('a')) + QLatin1Char('b') + QString(20, QLatin1Char('a'));
    f.ms["search, repetitive text"] =
        Milliseconds([&] { FindInBuffer(repetitive, hard, 1, CaseMode::MatchCase); }, 3);

    for (const auto& [name, ms] : f.ms)
        std::printf("  %-38s%9.1f ms\n", name.c_str(), ms);
    for (const auto& [name, ms] : f.reference)
        std::printf("  %-38s%9.1f ms  (yardstick)\n", name.c_str(), ms);
    std::printf("  recovery record written, %.0f hits\n", f.hits);
    for (const auto& [name, bytes] : f.recorded)
        std::printf("    %-36s%9.0f bytes\n", name.c_str(), bytes);
    return f;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir folder;
    // The window keeps recovery records: in the bench's own folder, never the user's.
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder.filePath(QStringLiteral("state"))));
    // Growth is judged from 50 MB on: 25 MB of one-byte text fits in a 32 MB cache, and is then
    // searched from the cache, not from memory.
    const Figures half = Run(50 * MB, folder);
    const Figures full = Run(100 * MB, folder);

    std::printf("-- targets\n");
    for (const char* name :
         {"search near the end", "search, absent term", "search near the end ignoring case",
          "search, absent term ignoring case", "search after a keystroke",
          "search after setting the text"}) {
        const double ms = half.ms.at(name);
        Bench::Verdict(qPrintable(QStringLiteral("%1 on 50 MB: %2 ms, well under 100 ms (< 50)")
                                      .arg(QString::fromLatin1(name))
                                      .arg(ms, 0, 'f', 1)),
                       ms < 50);
    }
    for (const auto& [name, ms] : full.ms) {
        const double ratio = ms / half.ms.at(name);
        // Below a few milliseconds the clock's noise outweighs the text's size.
        const bool linear = ratio <= 2.6 || ms < 5;
        Bench::Verdict(qPrintable(QStringLiteral("%1 grows linearly: 50 MB to 100 MB x%2")
                                      .arg(QString::fromStdString(name))
                                      .arg(ratio, 0, 'f', 2)),
                       linear);
    }
    for (const auto& [ours, theirs] :
         {std::pair{"Replace All on the buffer", "QString::replace"},
          std::pair{"Replace All on the buffer ignoring case", "QString::replace ignoring case"}}) {
        const double ratio = full.ms.at(ours) / full.reference.at(theirs);
        Bench::Verdict(qPrintable(QStringLiteral("%1 at most 3x %2: x%3")
                                      .arg(QString::fromLatin1(ours), QString::fromLatin1(theirs))
                                      .arg(ratio, 0, 'f', 2)),
                       ratio <= 3);
    }
    // Each written as the term, the replacement and the positions: a few bytes a hit at most
    // (4 bytes a position and the two texts, three times over), never the text.
    for (const auto& [name, bytes] : full.recorded) {
        const double most = 3 * (3 + 5 + 4 * full.hits);
        Bench::Verdict(qPrintable(QStringLiteral("the record after %1 written in %2 bytes, at "
                                                 "most 3x term + replacement + 4-byte positions "
                                                 "(%3)")
                                      .arg(QString::fromStdString(name))
                                      .arg(bytes, 0, 'f', 0)
                                      .arg(most, 0, 'f', 0)),
                       bytes > 0 && bytes <= most);
    }
    return Bench::ExitStatus();
}

#pragma once

#include "platform/CommonDialog.h"
#include "platform/Platform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <sys/resource.h>

// Small helpers the benchmarks share: text of a given size, memory figures and the figures they
// print.
namespace Bench {

// A field of /proc/self/status in bytes ("VmHWM:", "VmRSS:", "VmPeak:"...); -1 when unknown.
inline qint64 StatusField(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Starts the resident peak (VmHWM) afresh at the present resident size. The address-space peak
// cannot be: measure that in a fresh process.
inline bool ResetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// Words in lines of about 60 characters; "cat" is one word in eight, about a million times in
// 50 MB.
inline QString MakeWords(qsizetype size) {
    const QStringList words = {"cat",  "lorem",  "Ipsum", "dolor",
                               "amet", "tempor", "magna", "aliqua"};
    QString text;
    text.reserve(size + 16);
    QRandomGenerator random(42);
    int column = 0;
    while (text.size() < size) {
        const QString& word = words.at(random.bounded(int(words.size())));
        text += word;
        column += int(word.size()) + 1;
        text += column > 60 ? QLatin1Char('\n') : QLatin1Char(' ');
        if (column > 60)
            column = 0;
    }
    text.resize(size);
    return text;
}

// About `bytes` of text in lines of ~50 characters.
inline QString LinesOfText(qsizetype bytes) {
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog 0123\n");
    QString text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    return text;
}

// The process's peak resident memory so far, in MB.
inline double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

inline void Figure(const char* name, double value, const char* unit) {
    std::printf("  %-48s %12.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Whether every target checked so far was met; a benchmark's exit status.
inline bool& AllMet() {
    static bool met = true;
    return met;
}

// Prints a target as met or as a MISS, and remembers a miss for the exit status.
inline void Verdict(const char* what, bool met) {
    std::printf("  %-64s %s\n", what, met ? "met" : "MISS");
    std::fflush(stdout);
    AllMet() = AllMet() && met;
}

inline int ExitStatus() {
    return AllMet() ? 0 : 1;
}

// Platform services that show nothing: every question gets the one answer given (6 Yes or
// 7 No), every other message box OK, and the file dialogs are cancelled.
class SilentPlatform : public Platform {
public:
    explicit SilentPlatform(int answerToQuestions) : answer(answerToQuestions) {}
    int Messages = 0;
    int ShowMessage(const QString&, const QString&, int style) override {
        ++Messages;
        const int buttons = style & 0x0F;
        return buttons == 3 || buttons == 4 ? answer : 1;
    }
    void ShowOpen(CommonDialog& dialog) override { dialog.FileName.clear(); }
    void ShowSave(CommonDialog& dialog) override { dialog.FileName.clear(); }
    bool ShowColor(CommonDialog&) override { return false; }
    bool ShowFont(CommonDialog&) override { return false; }
    // Long work reports its progress as in the editor, to a window that shows nothing.
    std::unique_ptr<ProgressShown> ShowProgress(const QString&, const QString&, qint64,
                                                bool) override {
        struct Unseen : ProgressShown {
            bool Advance(qint64) override { return true; }
        };
        return std::make_unique<Unseen>();
    }
    void ClearClipboard() override {}
    void SetClipboardText(const QString&) override {}
    QString GetClipboardText() override { return QString(); }
    bool ClipboardHasText() override { return false; }
    QString LowerCase(const QString& text) override { return text.toLower(); }
    QString UpperCase(const QString& text) override { return text.toUpper(); }
    QString CurrentDateText() override { return QString(); }
    QString CurrentTimeText() override { return QString(); }
    void SendKeystrokes(const QString&) override {}
    void OpenAddress(const QString&) override {}
    QString ProgramFolder() override { return QDir::tempPath(); }

private:
    int answer;
};

} // namespace Bench

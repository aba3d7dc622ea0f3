#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <sys/resource.h>

// Small helpers the benchmarks share: text of a given size and the figures they print.
namespace Bench {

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

inline void Verdict(const char* what, bool met) {
    std::printf("  %-48s %s\n", what, met ? "met" : "NOT MET");
    std::fflush(stdout);
}

} // namespace Bench

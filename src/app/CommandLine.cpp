/*
 * Joins the program's arguments into one string and reads that string either as the path of a file
 * to open or as the id of a recovery record. The recovery form is built and matched here, so both
 * sides must change together.
 */
#include "app/CommandLine.h"

#include "platform/NativePath.h"

#include <QByteArray>
#include <QDir>
#include <QRegularExpression>

QString CommandLineOf(int argc, const char* const* argv) {
    QByteArray line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return PathFromNative(line);
}

CommandLineFile FileOfCommandLine(const QString& commandLine, const QString& currentFolder) {
    QString path = commandLine;
    // A quoted "/a b" has 6 characters, and mid(1, 4) leaves /a b. A lone quote gives a length of
    // -1, which mid takes as "to the end", so the path comes out empty.
    if (path.startsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    if (path.isEmpty())
        return {};
    if (!path.startsWith(QLatin1Char('/')))
        path = QDir::cleanPath(currentFolder + QLatin1Char('/') + path);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // For /notes the slash is at 0 and left(0) would be empty, so the root is named outright.
    const QString folder = slash > 0 ? path.left(slash) : QStringLiteral("/");
    return {path, path.mid(slash + 1), folder};
}

namespace {
const QString RecoverOption = QStringLiteral("--recover");
} // namespace

QString RecoverCommandLine(const QByteArray& recordId) {
    return RecoverOption + QLatin1Char(' ') + QString::fromLatin1(recordId);
}

std::optional<QByteArray> RecordOfCommandLine(const QString& commandLine) {
    static const QRegularExpression pattern(QStringLiteral("^--recover ([0-9a-f]{16})$"));
    const QRegularExpressionMatch match = pattern.match(commandLine);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLatin1();
}

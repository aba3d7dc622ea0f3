#include "app/CommandLine.h"

#include <QDir>

CommandLineFile FileOfCommandLine(const QString& commandLine, const QString& currentFolder) {
    QString path = commandLine;
    if (path.startsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    if (path.isEmpty())
        return {};
    if (!path.startsWith(QLatin1Char('/')))
        path = QDir::cleanPath(currentFolder + QLatin1Char('/') + path);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash > 0 ? path.left(slash) : QStringLiteral("/");
    return {path, path.mid(slash + 1), folder};
}

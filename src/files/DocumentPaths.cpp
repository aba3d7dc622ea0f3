/*
 * Splits "/" paths by plain string search, and shortens a path to fit a menu item.
 */
#include "files/DocumentPaths.h"

#include "platform/NativePath.h"

namespace {
constexpr qsizetype LongestWholePath = 30;
constexpr qsizetype ShownEnd = 15;
} // namespace

QString FileTitleOf(const QString& path) {
    // Without a "/", lastIndexOf gives -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash == 0)
        return QStringLiteral("/");
    return slash < 0 ? QString() : path.left(slash);
}

QString RecentFileCaption(int slot, const QString& path) {
    const QString number = QLatin1Char('&') + QString::number(slot + 1) + QLatin1Char(' ');
    const QString shown = DisplayablePath(path);
    if (shown.size() <= LongestWholePath)
        return number + shown;
    // A path of 31 characters shows as 15 + 4 + 15 = 34.
    return number + shown.left(ShownEnd) + QStringLiteral("... ") + shown.right(ShownEnd);
}

#include "app/Caption.h"

#include "platform/NativePath.h"

namespace {
constexpr qsizetype NameLength = 7;
constexpr qsizetype SeparatorAndNameLength = 10;
} // namespace

QString UntitledCaption(const QString& current) {
    return QStringLiteral("Untitled - ") + current.right(NameLength);
}

QString DocumentCaption(const QString& title, const QString& current) {
    return DisplayablePath(title) + QStringLiteral(" - ") + current.right(NameLength);
}

QString TitleFromCaption(const QString& current) {
    return current.left(qMax<qsizetype>(0, current.size() - SeparatorAndNameLength));
}

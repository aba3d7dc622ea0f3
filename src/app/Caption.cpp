/*
 * Joins a new title to the tail cut from the current caption.
 */
#include "app/Caption.h"

#include "platform/NativePath.h"

namespace {
constexpr qsizetype NameLength = 7;
} // namespace

QString UntitledCaption(const QString& current) {
    // right() returns a caption shorter than seven characters whole.
    return QStringLiteral("Untitled - ") + current.right(NameLength);
}

QString DocumentCaption(const QString& title, const QString& current) {
    return DisplayablePath(title) + QStringLiteral(" - ") + current.right(NameLength);
}

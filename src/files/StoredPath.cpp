#include "files/StoredPath.h"

#include "platform/NativePath.h"

#include <QByteArray>

namespace {
const QString AddressStart = QStringLiteral("file://");
// Kept as they are in the address, so that it stays readable: the folder separators.
const QByteArray Unencoded = QByteArrayLiteral("/");
} // namespace

QString StoredFormOf(const QString& path) {
    if (!HoldsStrayBytes(path))
        return path;
    return AddressStart + QString::fromLatin1(NativePath(path).toPercentEncoding(Unencoded));
}

QString PathFromStoredForm(const QString& stored) {
    if (!stored.startsWith(AddressStart))
        return stored;
    const QString path = PathFromNative(
        QByteArray::fromPercentEncoding(stored.sliced(AddressStart.size()).toLatin1()));
    return StoredFormOf(path) == stored ? path : stored;
}

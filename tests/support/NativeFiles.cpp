/*
 * Opens files by descriptor on the bytes NativePath gives, then lets QFile do the reading and
 * writing on that descriptor.
 */
#include "NativeFiles.h"

#include "platform/NativePath.h"

#include <QFile>

#include <fcntl.h>

#include <filesystem>

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    const int handle =
        ::open(NativePath(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    QFile file;
    // Once opened, QFile owns the descriptor and closes it when it goes out of scope.
    if (handle < 0 || !file.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return false;
    return file.write(bytes) == bytes.size();
}

QByteArray ReadBytes(const QString& path) {
    const int handle = ::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (handle < 0 || !file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray();
    return file.readAll();
}

void RemoveTreeContent(const QString& folder) {
    std::error_code ignored;
    const std::filesystem::path root(NativePath(folder).toStdString());
    // The error code makes a folder that cannot be opened yield no entries instead of throwing,
    // and removal errors are passed over.
    for (const auto& entry : std::filesystem::directory_iterator(root, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

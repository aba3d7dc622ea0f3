/*
 * Classifies a path by asking the file system for its type, first without following a link and
 * then, for a link, by following it. Each outcome pairs a usable flag with a phrase that fits
 * after "is a" in a message.
 */
#include "settings/SettingsFileType.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

QString NameOf(fs::file_type type) {
    switch (type) {
    case fs::file_type::regular:
        return QStringLiteral("regular file");
    case fs::file_type::directory:
        return QStringLiteral("folder");
    case fs::file_type::symlink:
        return QStringLiteral("link");
    case fs::file_type::block:
        return QStringLiteral("block device");
    case fs::file_type::character:
        return QStringLiteral("character device");
    case fs::file_type::fifo:
        return QStringLiteral("FIFO");
    case fs::file_type::socket:
        return QStringLiteral("socket");
    default:
        return QStringLiteral("file of unknown type");
    }
}

QString Unreachable(const std::error_code& error) {
    return QStringLiteral("path that cannot be examined (%1)")
        .arg(QString::fromLocal8Bit(error.message()));
}

} // namespace

SettingsFileType SettingsFileTypeOf(const QString& path) {
    // Encoded as QFile encodes names, so that the path examined is the one Qt would open.
    const fs::path native(QFile::encodeName(path).toStdString());
    std::error_code error;
    const fs::file_status own = fs::symlink_status(native, error);
    // Tested before the error code, which may also be set for a missing path; in the other order a
    // first run would count as unreachable.
    if (own.type() == fs::file_type::not_found)
        return {true, QStringLiteral("missing")};
    if (error)
        return {false, Unreachable(error)};
    if (own.type() != fs::file_type::symlink)
        return {own.type() == fs::file_type::regular, NameOf(own.type())};
    // Follows a whole chain of links to its end. A chain that loops gives an error, not a missing
    // target.
    const fs::file_status target = fs::status(native, error);
    if (target.type() == fs::file_type::not_found)
        return {false, QStringLiteral("dangling link")};
    if (error)
        return {false, QStringLiteral("link to a ") + Unreachable(error)};
    return {target.type() == fs::file_type::regular,
            QStringLiteral("link to a ") + NameOf(target.type())};
}

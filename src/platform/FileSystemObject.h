#pragma once

#include <QString>

// Facts about files, as the editor asks for them.
namespace FileSystemObject {

// Whether a file (not a folder) exists at the path.
bool FileExists(const QString& path);

// Whether the file's permission bits deny the current user writing to it. Root is treated
// like the file's owner, so that a file the owner cannot write counts as read-only for root too.
// Only reads; never changes the file.
bool IsReadOnly(const QString& path);

} // namespace FileSystemObject

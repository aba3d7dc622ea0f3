#pragma once

#include <QByteArray>
#include <QString>

// Files for tests, named by their path's bytes (NativePath), so that names that are not valid
// UTF-8 reach the file they name; QFile and QDir would turn such names into others.

// Writes a whole file, creating it or replacing its content; false when that fails.
bool WriteBytes(const QString& path, const QByteArray& bytes);
// Reads a whole file's bytes; empty when it cannot be read.
QByteArray ReadBytes(const QString& path);
// Removes all a folder holds, which QTemporaryDir would leave behind where it cannot name it.
void RemoveTreeContent(const QString& folder);

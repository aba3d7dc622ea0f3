#pragma once

#include <QByteArray>
#include <QString>

// Reading and writing document files. Every function throws a Failure (platform/Failure.h):
// 53 when nothing is at the path, 75 when the path names something other than a file (a
// folder, device, FIFO or socket, which are never opened), or the failure met.

// The file's length in bytes.
qint64 DocumentFileLength(const QString& path);

// The file's bytes, whole. A file too large to hold in memory, or longer than the text area
// can address, fails with 7 before anything is read.
QByteArray ReadDocumentFile(const QString& path);

// Replaces the file's bytes, or creates it. The old file stays whole until the new bytes are
// all written and flushed; any failure leaves it as it was. Permissions and owner are kept, and
// a symbolic link stays a link whose target is rewritten. A read-only file fails with 75.
void WriteDocumentFile(const QString& path, const QByteArray& bytes);

// Whether a file of this many bytes can be loaded with this much memory free.
bool FitsInMemory(qint64 fileBytes, qint64 availableBytes);

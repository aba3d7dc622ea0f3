#pragma once

#include "files/FileSystem.h"
#include "platform/Failure.h"

#include <QString>

// Reading document files through POSIX calls, with the failures of FileSystem (files/FileSystem.h).

// The file's length in bytes.
qint64 DocumentFileLength(const QString& path);

// The file's bytes, whole, and the identity of the open file that was read.
FileContent ReadDocumentFile(const QString& path);

// What the path names now.
PathState DocumentPathState(const QString& path);

// The failure of a read, or of a write, that met the operating-system error osError.
Failure ReadFailure(int osError);
Failure WriteFailure(int osError);

// Whether a file of this many bytes can be loaded with this much memory free.
bool FitsInMemory(qint64 fileBytes, qint64 availableBytes);

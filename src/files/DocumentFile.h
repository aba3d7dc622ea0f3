#pragma once

#include "files/FileSystem.h"
#include "platform/Failure.h"

#include <QString>

// Reading document files. Every function throws a Failure (platform/Failure.h):
// 53 when nothing is at the path, 75 when the path names something other than a file (a
// folder, device, FIFO or socket, which are never opened), or the failure met.

// The file's length in bytes.
qint64 DocumentFileLength(const QString& path);

// The file opened to be read block by block (FileReader, files/FileSystem.h). A file that
// tells no length is read whole at once, and fails with 7 when it outgrows the memory available
// (files/LoadCost.h); the room for the text of any other is for the loader to judge.
std::unique_ptr<FileReader> OpenDocumentFile(const QString& path);

// The file's bytes, whole, read as OpenDocumentFile reads them.
FileContent ReadDocumentFile(const QString& path);

// What the path names now; never fails.
PathState DocumentPathState(const QString& path);

// The failure of a read, or of a write, that met the operating-system error osError.
Failure ReadFailure(int osError);
Failure WriteFailure(int osError);

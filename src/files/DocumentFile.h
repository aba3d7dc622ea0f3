#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// Reading and writing document files. Every function throws a Failure (platform/Failure.h):
// 53 when nothing is at the path, 75 when the path names something other than a file (a
// folder, device, FIFO or socket, which are never opened), or the failure met.

// The file's length in bytes.
qint64 DocumentFileLength(const QString& path);

// The file's bytes, whole. A file too large to read and decode in the memory available
// (files/LoadCost.h), or longer than the text area can address, fails with 7 before anything
// is read.
QByteArray ReadDocumentFile(const QString& path);

// Replaces a file's bytes, or creates it, from bytes written in pieces. The old file stays whole
// until Commit has written and flushed every byte; a writer destroyed without Commit, or any
// failure, leaves it as it was. Permissions and owner are kept, and a symbolic link stays a link
// whose target is rewritten. A read-only file fails with 75 when the writer is made.
class DocumentFileWriter {
public:
    explicit DocumentFileWriter(const QString& path);
    // Each piece must reach the file whole: a short write is a failure.
    void Write(QByteArrayView piece);
    // Drops what was written so far, to write the file anew.
    void Restart();
    void Commit();

private:
    [[noreturn]] void Fail(int osError);

    QSaveFile file;
};

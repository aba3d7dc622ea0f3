/*
 * Carries out the FileSystem calls by handing each to a document-file helper, FileSystemObject or
 * a new ReplacingWriter.
 */
#include "files/PosixFileSystem.h"

#include "files/DocumentFile.h"
#include "files/ReplacingWriter.h"
#include "platform/FileSystemObject.h"

qint64 PosixFileSystem::FileLength(const QString& path) {
    return DocumentFileLength(path);
}

std::unique_ptr<FileReader> PosixFileSystem::OpenFile(const QString& path) {
    return OpenDocumentFile(path);
}

PathState PosixFileSystem::StateOf(const QString& path) {
    return DocumentPathState(path);
}

bool PosixFileSystem::IsReadOnly(const QString& path) {
    // A path where no file exists answers false, so a file yet to be created is not taken for a
    // read-only one.
    return FileSystemObject::FileExists(path) && FileSystemObject::IsReadOnly(path);
}

std::unique_ptr<FileWriter> PosixFileSystem::ReplaceFile(const QString& path) {
    return std::make_unique<ReplacingWriter>(path);
}

FileSystem& RealFileSystem() {
    static PosixFileSystem files;
    return files;
}

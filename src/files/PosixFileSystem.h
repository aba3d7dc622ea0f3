#pragma once

#include "files/FileSystem.h"

// The file system itself, through POSIX calls (files/DocumentFile.h, files/ReplacingWriter.h).
class PosixFileSystem : public FileSystem {
public:
    qint64 FileLength(const QString& path) override;
    std::unique_ptr<FileReader> OpenFile(const QString& path) override;
    PathState StateOf(const QString& path) override;
    bool IsReadOnly(const QString& path) override;
    std::unique_ptr<FileWriter> ReplaceFile(const QString& path) override;
};

// The one the editor uses unless told otherwise; it holds no state.
FileSystem& RealFileSystem();

#pragma once

#include "files/DocumentFormat.h"
#include "files/FileSystem.h"
#include "text/TextBuffer.h"

// Documents loaded from and saved to files, with no window: what a load or save gives back
// besides the text. Failures are those of FileSystem.

struct LoadedDocument {
    TextBuffer Text; // each line break as one '\n'
    DocumentFormat Format;
    FileIdentity Identity; // of the file read
};

// Reads and decodes the whole file, a block at a time, straight into the buffer's pieces, so
// that its bytes and its text are never held at once; again from the start, a few times, when
// another program changes it meanwhile. A file whose text would not fit in the memory
// available (files/LoadCost.h) fails with 7 before its text is decoded. progress hears the bytes
// read of the file's length; when it says stop, the load throws WorkCancelled.
LoadedDocument LoadDocumentFile(FileSystem& files, const QString& path,
                                const ProgressReport& progress = {});

struct SavedDocument {
    DocumentFormat Format; // the format written: UTF-8 when the text outgrew its encoding
    FileIdentity Identity; // of the file written
};

// Writes the text to path in the format (see EncodeDocumentPieces), replacing the file whole; in
// UTF-8 (Utf8Like) when the format's encoding cannot give the text back. progress hears how
// many characters are written.
SavedDocument SaveDocumentFile(FileSystem& files, const QString& path, const TextBuffer& text,
                               const DocumentFormat& format, const ProgressReport& progress = {});
SavedDocument SaveDocumentFile(FileSystem& files, const QString& path, const QString& text,
                               const DocumentFormat& format);

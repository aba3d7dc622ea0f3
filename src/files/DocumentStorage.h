#pragma once

#include "files/DocumentFormat.h"
#include "files/FileSystem.h"

// Documents loaded from and saved to files, with no window: what a load or save gives back
// besides the text. Failures are those of FileSystem.

struct LoadedDocument {
    DecodedDocument Document;
    FileIdentity Identity; // of the file read
};

// Reads and decodes the whole file.
LoadedDocument LoadDocumentFile(FileSystem& files, const QString& path);

struct SavedDocument {
    DocumentFormat Format; // the format written: UTF-8 when the text outgrew its encoding
    FileIdentity Identity; // of the file written
};

// Writes the text to path in the format (see EncodeDocument), replacing the file whole.
SavedDocument SaveDocumentFile(FileSystem& files, const QString& path, const QString& text,
                               const DocumentFormat& format);

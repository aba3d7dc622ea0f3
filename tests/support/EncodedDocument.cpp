/*
 * Encodes text by saving it to a fake file system and reading the bytes back.
 */
#include "EncodedDocument.h"

#include "FakeFileSystem.h"
#include "files/DocumentStorage.h"

// The format returned is the one the save reports, not the argument.
EncodedDocument EncodeDocument(const QString& text, const DocumentFormat& format) {
    const QString path = QStringLiteral("/encoded.txt");
    FakeFileSystem files;
    const SavedDocument saved = SaveDocumentFile(files, path, text, format);
    return {files.Bytes(path), saved.Format};
}

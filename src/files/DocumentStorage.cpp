#include "files/DocumentStorage.h"

LoadedDocument LoadDocumentFile(FileSystem& files, const QString& path) {
    const FileContent content = files.ReadFile(path);
    return {DecodeDocument(content.Bytes), content.Identity};
}

SavedDocument SaveDocumentFile(FileSystem& files, const QString& path, const QString& text,
                               const DocumentFormat& format) {
    const std::unique_ptr<FileWriter> file = files.ReplaceFile(path);
    const auto write = [&file](QByteArrayView piece) { file->Write(piece); };
    std::optional<DocumentFormat> written = EncodeDocumentPieces(text, format, write);
    if (!written) {
        file->Restart();
        written = EncodeDocumentPieces(text, Utf8Like(format), write);
    }
    const FileIdentity identity = file->Commit();
    return {*written, identity};
}

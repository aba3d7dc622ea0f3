/*
 * Joins the file system to the encoder and decoder. Loading decodes from an open reader and starts
 * over when the file changes underneath; saving streams encoded pieces into a writer and commits
 * them at the end.
 */
#include "files/DocumentStorage.h"

#include "files/LoadCost.h"
#include "text/TextBuffer.h"

namespace {

// A file another program is writing, as a log that grows while it is opened, is read afresh a
// few times before the load gives up.
constexpr int LoadAttempts = 3;

LoadedDocument LoadOnce(FileSystem& files, const QString& path, const ProgressReport& progress) {
    const std::unique_ptr<FileReader> file = files.OpenFile(path);
    LoadedDocument loaded;
    const qint64 size = file->Identity().Size;
    // Without a progress callback the answer is true, which keeps the decoding going.
    const auto read = [&progress, size](qint64 done) { return !progress || progress(done, size); };
    loaded.Format = DecodeDocumentInBlocks(
        *file, loaded.Text, [size](QByteArrayView head) { CheckRoomToLoad(size, head); }, read);
    // Asked for again after decoding, so the identity returned is the one the reader gives once
    // the bytes are read.
    loaded.Identity = file->Identity();
    return loaded;
}

} // namespace

LoadedDocument LoadDocumentFile(FileSystem& files, const QString& path,
                                const ProgressReport& progress) {
    for (int attempt = 1;; ++attempt) {
        try {
            return LoadOnce(files, path, progress);
        } catch (const FileChanged&) {
            // Attempts 1 and 2 start afresh; the third passes FileChanged on. Other exceptions
            // leave at once.
            if (attempt == LoadAttempts)
                throw;
        }
    }
}

SavedDocument SaveDocumentFile(FileSystem& files, const QString& path, const QString& text,
                               const DocumentFormat& format) {
    return SaveDocumentFile(files, path, TextBuffer(text), format);
}

SavedDocument SaveDocumentFile(FileSystem& files, const QString& path, const TextBuffer& text,
                               const DocumentFormat& format, const ProgressReport& progress) {
    const std::unique_ptr<FileWriter> file = files.ReplaceFile(path);
    const auto write = [&file](QByteArrayView piece) { file->Write(piece); };
    std::optional<DocumentFormat> written = EncodeDocumentPieces(text, format, write, progress);
    if (!written) {
        // The failed attempt may already have written pieces, so the writer starts over before
        // UTF-8, which can hold any text.
        file->Restart();
        written = EncodeDocumentPieces(text, Utf8Like(format), write, progress);
    }
    // Reached only after a complete encoding; an exception earlier skips the commit.
    const FileIdentity identity = file->Commit();
    return {*written, identity};
}

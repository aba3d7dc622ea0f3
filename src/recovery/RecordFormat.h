#pragma once

#include "files/DocumentFormat.h"
#include "files/FileSystem.h"
#include "recovery/RecordedEdit.h"
#include "text/TextBuffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The bytes of a recovery record: a header, then batches appended one after another, each
// framed by its length and a CRC-32, so that a reader keeps every whole batch before a torn
// tail or damaged bytes. A batch holds the time of its last change and a run of operations:
// the document (always first in a record), the bytes of the file it was loaded from, a
// snapshot of the whole text, and edits. Numbers are unsigned LEB128 varints; texts are
// stored as Latin-1, UTF-8 or UTF-16, whichever is exact and shortest.

// Which document a record is of, and what its first text was.
struct RecordedDocument {
    // The same in every generation of a record, which a rewritten record starts.
    quint64 Id = 0;
    quint64 Generation = 0;
    QString Title;
    bool HasFileName = false;
    QByteArray Path; // the bound file's path as bytes; empty while untitled
    // The file at Path as it was when last loaded or saved, which Save checks against.
    std::optional<FileIdentity> Identity;
    // Whether the edits start from that file's text, or else from nothing (or a snapshot).
    bool StartsFromFile = false;
    DocumentFormat Format;

    friend bool operator==(const RecordedDocument&, const RecordedDocument&) = default;
};

// Builds one batch. Appending the frame to a record makes it part of it.
class BatchEncoder {
public:
    explicit BatchEncoder(qint64 lastChangeMilliseconds);
    void Document(const RecordedDocument& document);
    // The bytes of the file the document was loaded from, so that the text can be rebuilt
    // when the file has changed or gone by the time it is recovered.
    void FileBytes(QByteArrayView bytes);
    // The whole text, which the edits after it change.
    void Snapshot(QStringView text);
    // As above, written straight from the buffer's pieces, the same bytes as of the text whole.
    void Snapshot(const TextSlice& text);
    void Edit(const RecordedEdit& edit);
    // An insertion of the buffer's pieces, the same bytes as Edit of their text.
    void Insert(qint64 position, const TextSlice& text);

    // Hands the framed batch to write(bytes, offset in the frame) a block at a time, the
    // frame's header last, so that a text of pieces is never held whole in another form;
    // stops at the first write that returns false, and returns whether all were written.
    using FrameWriter = std::function<bool(QByteArrayView bytes, qint64 offset)>;
    bool WriteFrame(const FrameWriter& write) const;
    // The framed batch, whole.
    QByteArray Frame() const;
    qint64 FrameSize() const;
    // The size of the operations so far.
    qint64 Size() const { return payload.size() + deferredBytes; }

private:
    void PutPieces(const TextSlice& text);

    // A text of pieces whose bytes go in at At of the payload when the frame is written.
    struct Deferred {
        qsizetype At = 0;
        TextSlice Text;
        quint8 Form = 0;
    };
    QByteArray payload;
    std::vector<Deferred> deferred;
    qint64 deferredBytes = 0;
};

// The bytes every record starts with.
QByteArray RecordHeader();
// A frame's header for a payload of the size, its checksum left as zero: the length in 32 bits,
// or from 4 GiB on, all ones there and the length in 64 bits after the checksum.
QByteArray FrameHeader(qint64 payloadSize);

// What a record holds, as far as it is whole.
struct RecordContents {
    bool HasDocument = false;
    RecordedDocument Document;
    qint64 LastChangeMilliseconds = 0;
    // The last snapshot, when there is one; the edits then change it and not the first text.
    std::optional<QString> Snapshot;
    std::optional<QByteArray> FileBytes;
    std::vector<RecordedEdit> Edits;
    qint64 WholeBytes = 0; // of the header and the whole batches
    qint64 LostBytes = 0;  // after them, torn or damaged

    // Whether something of the record could not be read: then only a prefix of its edits is
    // here, or nothing at all.
    bool Damaged() const { return LostBytes > 0 || !HasDocument; }
};

enum class ReadDepth {
    Everything,
    // The document and the last change time only, with every frame still checked: for
    // listing records without holding their texts.
    Summary,
};

// Reads a record's bytes. Never fails, throws or reads past them.
RecordContents ParseRecord(QByteArrayView bytes, ReadDepth depth = ReadDepth::Everything);

/*
 * Keeps one document's recovery record on the disk: a file locked under a hidden name, renamed
 * once its header is written, then grown by one synced frame per batch. Append opens or replaces
 * the file through Start, has CheckFile settle whether the loaded file can still be relied on, and
 * lets WriteFrame write the encoded batch. size is where the next frame goes and holdsDocument
 * says whether the first one is down; WriteFrame moves both only after success, and a failed batch
 * asks for a snapshot through NeedsSnapshot.
 */
#include "recovery/RecordFile.h"

#include "recovery/RecordDisk.h"
#include "recovery/RecordFolder.h"

#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Suffix[] = ".tyr";

// The file loaded, as it is now: its identity, read from the open file, and whether its path
// still names it.
std::optional<FileIdentity> StillTheFile(int fd, const QByteArray& path) {
    struct stat open {};
    struct stat named {};
    // Device and inode must agree, or the path now leads to another file, as after a save that
    // writes a new file and renames it over the old.
    if (::fstat(fd, &open) != 0 || ::stat(path.constData(), &named) != 0 ||
        open.st_dev != named.st_dev || open.st_ino != named.st_ino)
        return std::nullopt;
    return IdentityOf(open);
}

} // namespace

// Id 42 of generation 3 gives 000000000000002a-3.tyr; ParseRecordName counts on the fixed width of
// the id.
QByteArray RecordName(quint64 id, quint64 generation) {
    return QByteArray::number(id, 16).rightJustified(16, '0') + '-' +
           QByteArray::number(generation) + Suffix;
}

std::optional<std::pair<quint64, quint64>> ParseRecordName(const QByteArray& name) {
    // 19 digits at most, since any such number fits a quint64. The newborn names of Start begin
    // with a dot and so do not match.
    static const QRegularExpression pattern(QStringLiteral("^([0-9a-f]{16})-([0-9]{1,19})\\.tyr$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(name));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const quint64 generation = match.captured(2).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::pair(match.captured(1).toULongLong(nullptr, 16), generation);
}

bool RecordFile::Start(quint64 id, quint64 newGeneration) {
    // Born under a name no reader lists, and named only once locked: a listed record without a
    // lock is always one whose editor is gone.
    const QByteArray final = RecordName(id, newGeneration);
    const QByteArray newborn = '.' + final + ".new";
    const int fd = disk.Create(folder, newborn);
    if (fd < 0) {
        LastError = -fd;
        return false;
    }
    FileDescriptor created(fd);
    int error = TryLock(fd, true) ? 0 : errno;
    const QByteArray header = RecordHeader();
    if (!error)
        error = disk.Write(fd, header, 0);
    if (!error)
        error = disk.Rename(folder, newborn, final);
    if (error) {
        disk.Remove(folder, newborn);
        LastError = error;
        return false;
    }
    // Apart from LastError no member changes before this point, so after a failed Start, Append
    // need only put the previous file back.
    file = std::move(created);
    name = final;
    size = header.size();
    generation = newGeneration;
    holdsDocument = false;
    BytesWritten += header.size();
    return true;
}

void RecordFile::CheckFile(const RecordedDocument& document, BatchEncoder& batch, bool firstBatch) {
    if (!document.StartsFromFile || !document.Identity || fileSettled)
        return;
    if (!loadedFile.IsOpen()) {
        // O_NONBLOCK keeps the disk's thread from hanging should the path now name a pipe.
        loadedFile = FileDescriptor(
            ::open(document.Path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    }
    const std::optional<FileIdentity> now =
        loadedFile.IsOpen() ? StillTheFile(loadedFile.get(), document.Path) : std::nullopt;
    if (!now || !(*now == *document.Identity)) {
        // The edits no longer fit the file at the path.
        fileSettled = true;
        loadedFile.Close();
        NeedsSnapshot = true;
        return;
    }
    // The file stays open and unsettled here, so a later batch that starts from the file compares
    // it again.
    if (!firstBatch || now->Size > policy.LargestFileCopied)
        return;
    const std::optional<QByteArray> bytes = ReadWhole(loadedFile.get());
    // Compared again after the read, so that a file written to meanwhile is not recorded as a mix
    // of old and new bytes.
    const std::optional<FileIdentity> after = StillTheFile(loadedFile.get(), document.Path);
    if (bytes && bytes->size() == now->Size && after && *after == *now) {
        batch.FileBytes(*bytes);
        fileSettled = true;
        loadedFile.Close();
    } else {
        NeedsSnapshot = true;
    }
}

bool RecordFile::WriteFrame(const BatchEncoder& batch) {
    int error = 0;
    try {
        if (!batch.WriteFrame([&](QByteArrayView bytes, qint64 offset) {
                error = disk.Write(file.get(), bytes, size + offset);
                return error == 0;
            }))
            error = error ? error : EIO;
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
    }
    if (!error)
        error = disk.Sync(file.get());
    // The first frame also makes last the name Start gave the file; later ones change no name.
    if (!error && !holdsDocument)
        error = disk.SyncFolder(folder);
    if (error) {
        // Cut back, so that later batches are not appended after a torn one.
        (void)disk.Truncate(file.get(), size);
        LastError = error;
        NeedsSnapshot = true;
        return false;
    }
    size += batch.FrameSize();
    holdsDocument = true;
    BytesWritten += batch.FrameSize();
    ++Batches;
    return true;
}

void RecordFile::Append(PendingBatch batch) {
    try {
        RecordedDocument& document = batch.Document;
        // With the whole text in the batch the loaded file no longer matters, and CheckFile
        // returns at once.
        if (batch.Snapshot)
            document.StartsFromFile = false;
        FileDescriptor previous;
        QByteArray previousName;
        const qint64 previousSize = size;
        if (batch.Snapshot && holdsDocument) {
            // The old file is kept open until the new generation is synced, so that a failed write
            // can go back to it.
            previous = std::move(file);
            previousName = name;
            if (!Start(document.Id, generation + 1)) {
                file = std::move(previous);
                NeedsSnapshot = true;
                return;
            }
        } else if (!file.IsOpen() && !Start(document.Id, document.Generation)) {
            NeedsSnapshot = true;
            return;
        }
        document.Generation = generation;
        const bool first = !holdsDocument;
        BatchEncoder encoder(batch.LastChangeMilliseconds);
        if (first)
            encoder.Document(document);
        CheckFile(document, encoder, first);
        if (batch.Snapshot)
            encoder.Snapshot(*batch.Snapshot);
        for (const PendingEdit& edit : batch.Edits) {
            if (edit.Pieces)
                encoder.Insert(edit.Edit.Position, *edit.Pieces);
            else
                encoder.Edit(edit.Edit);
        }
        if (!WriteFrame(encoder)) {
            if (previous.IsOpen()) {
                // Back to the old generation, undoing each member Start set.
                disk.Remove(folder, name);
                file = std::move(previous);
                name = previousName;
                size = previousSize;
                --generation;
                holdsDocument = true;
            }
            return;
        }
        if (previous.IsOpen()) {
            // The new generation is on the disk, with its name: only now may the old one go.
            disk.Remove(folder, previousName);
            (void)disk.SyncFolder(folder);
        }
    } catch (const std::bad_alloc&) {
        LastError = ENOMEM;
        NeedsSnapshot = true;
    }
}

void RecordFile::Remove() {
    // Only a name that still leads to this very file is removed, not another file put in its
    // place.
    if (file.IsOpen() && StillNamed(folder, name, file.get())) {
        disk.Remove(folder, name);
        (void)disk.SyncFolder(folder);
    }
    Release();
}

void RecordFile::Release() {
    file.Close();
    loadedFile.Close();
}

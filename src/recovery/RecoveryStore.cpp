/*
 * Groups the folder's files into records by the document id in their names, and decides by lock
 * who may touch each one. LeftBehind only looks: it lists what it could lock, and the list is no
 * claim. Claim takes the locks again and hands the open descriptors to a ClaimedRecord, which
 * reads through them. Releasing or removing those files goes through the store's one queue, so it
 * falls in order behind writes already posted.
 */
#include "recovery/RecoveryStore.h"

#include "recovery/RecordFile.h"

#include <QDateTime>
#include <QMap>
#include <QRandomGenerator>

#include <algorithm>

namespace {

struct Generation {
    quint64 Number = 0;
    QByteArray Name;
};

} // namespace

RecoveryStore::RecoveryStore(const QByteArray& folder, RecordDisk& disk, const RecordPolicy& policy)
    : folderPath(folder), folder(OpenPrivateFolder(folder)), disk(disk), policy(policy),
      wallClock([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

RecoveryStore::~RecoveryStore() {
    queue.Wait();
}

quint64 RecoveryStore::NewDocumentId() {
    return QRandomGenerator::system()->generate64();
}

std::unique_ptr<RecoveryRecord> RecoveryStore::Open(RecordedDocument document, qint64 textLength,
                                                    std::function<TextSlice()> currentText,
                                                    std::optional<TextSlice> startText) {
    // Id 0 means none was given yet. The id must differ between documents, since LeftBehind merges
    // files that share one into a single record.
    if (document.Id == 0)
        document.Id = NewDocumentId();
    auto file = std::make_shared<RecordFile>(folder.get(), disk, policy);
    return std::unique_ptr<RecoveryRecord>(
        new RecoveryRecord(queue, std::move(file), std::move(document), textLength,
                           std::move(currentText), std::move(startText), wallClock, policy));
}

QList<RecordSummary> RecoveryStore::LeftBehind() const {
    QMap<quint64, QList<Generation>> records;
    for (const QByteArray& name : FolderEntries(folder.get()))
        if (const auto parsed = ParseRecordName(name))
            records[parsed->first].append({parsed->second, name});
    QList<RecordSummary> found;
    for (QList<Generation>& generations : records) {
        // Newest first, so the loop below takes its summary from the newest readable generation.
        // With generations 3, 2 and 1 where 3 yields no document, 2 describes the record and all
        // three are named.
        std::sort(generations.begin(), generations.end(),
                  [](const Generation& a, const Generation& b) { return a.Number > b.Number; });
        RecordSummary summary;
        bool held = false;
        for (const Generation& generation : generations) {
            const FileDescriptor fd = OpenOwnFile(folder.get(), generation.Name, false);
            if (!fd.IsOpen())
                continue;
            // One held generation rules out the whole record, even if others were already locked
            // and named.
            if (!TryLock(fd.get(), false) || !StillNamed(folder.get(), generation.Name, fd.get())) {
                held = true;
                break;
            }
            summary.Names.append(generation.Name);
            // Older generations are still locked and named after the document is found, so that
            // Claim and Discard cover them too.
            if (summary.HasDocument)
                continue;
            const std::optional<QByteArray> bytes = ReadWhole(fd.get());
            const RecordContents contents =
                ParseRecord(bytes.value_or(QByteArray()), ReadDepth::Summary);
            if (!contents.HasDocument)
                continue;
            summary.HasDocument = true;
            summary.Document = contents.Document;
            summary.LastChangeMilliseconds = contents.LastChangeMilliseconds;
            summary.Damaged = contents.Damaged();
        }
        if (held || summary.Names.isEmpty())
            continue;
        // Still listed, so that it can be discarded; its change time stays 0, which sorts it
        // behind dated records.
        if (!summary.HasDocument)
            summary.Damaged = true;
        found.append(summary);
    }
    std::sort(found.begin(), found.end(), [](const RecordSummary& a, const RecordSummary& b) {
        return a.LastChangeMilliseconds > b.LastChangeMilliseconds;
    });
    return found;
}

std::unique_ptr<ClaimedRecord> RecoveryStore::Claim(const RecordSummary& record) {
    std::vector<FileDescriptor> fds;
    for (const QByteArray& name : record.Names) {
        FileDescriptor fd = OpenOwnFile(folder.get(), name, true);
        // All or nothing: returning here destroys fds, letting go of the generations already
        // taken. A file that no longer opens fails the claim, whereas LeftBehind skips it.
        if (!fd.IsOpen() || !TryLock(fd.get(), true) || !StillNamed(folder.get(), name, fd.get()))
            return nullptr;
        fds.push_back(std::move(fd));
    }
    if (fds.empty())
        return nullptr;
    return std::unique_ptr<ClaimedRecord>(new ClaimedRecord(*this, record.Names, std::move(fds)));
}

void RecoveryStore::WaitForDisk() {
    queue.Wait();
}

ClaimedRecord::ClaimedRecord(RecoveryStore& store, QList<QByteArray> names,
                             std::vector<FileDescriptor> fds)
    : store(store), names(std::move(names)),
      files(std::make_shared<std::vector<FileDescriptor>>(std::move(fds))) {}

ClaimedRecord::~ClaimedRecord() {
    if (!discarded)
        store.queue.Post([files = files] { files->clear(); });
}

RecordContents ClaimedRecord::Read() const {
    RecordContents newest;
    for (const FileDescriptor& fd : *files) {
        const std::optional<QByteArray> bytes = ReadWhole(fd.get());
        RecordContents contents = ParseRecord(bytes.value_or(QByteArray()));
        if (contents.HasDocument)
            return contents;
        // Without a document anywhere, the result is the newest generation that had any bytes,
        // whole or lost, rather than an empty one.
        if (newest.WholeBytes == 0 && newest.LostBytes == 0)
            newest = std::move(contents);
    }
    return newest;
}

void ClaimedRecord::Discard() {
    if (discarded)
        return;
    discarded = true;
    const int folder = store.folder.get();
    RecordDisk& disk = store.disk;
    // The job owns copies of files and names because this object may be gone when it runs; folder
    // and disk are only borrowed and must outlive the queue.
    store.queue.Post([files = files, names = names, folder, &disk] {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (StillNamed(folder, names[i], files->at(size_t(i)).get()))
                disk.Remove(folder, names[i]);
        (void)disk.SyncFolder(folder);
        // Cleared last, so the locks are held until the names are removed.
        files->clear();
    });
}

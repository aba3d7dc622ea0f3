#include "files/Document.h"

#include "files/DocumentContent.h"
#include "files/DocumentStorage.h"
#include "files/LoadCost.h"
#include "platform/AvailableMemory.h"

#include <new>

namespace {

LoadResult LoadFailed(const Failure& failure) {
    return {LoadResult::Failed, failure};
}

SaveResult SaveFailed(const Failure& failure) {
    return {SaveResult::Failed, failure};
}

} // namespace

Document::Document(DocumentContent& content, FileSystem& files) : content(content), files(files) {}

bool Document::IsEmpty() const {
    return content.IsEmpty();
}

bool Document::IsReadOnly(const QString& path) const {
    return !path.isEmpty() && files.IsReadOnly(path);
}

void Document::Clear() {
    content.SetText(QString());
    hasFileName = false;
    title.clear();
    modified = false;
    fullPath.clear();
    format = DocumentFormat();
    identity.reset();
}

void Document::Bind(const QString& path, const QString& fileTitle) {
    hasFileName = true;
    fullPath = path;
    title = fileTitle;
}

LoadResult Document::Load(const QString& path, const QString& fileTitle,
                          const std::function<bool(qint64 length)>& goOn) {
    try {
        if (!goOn(files.FileLength(path)))
            return {LoadResult::Declined, std::nullopt};
        // The file's bytes are freed before the text is set, so the peak stays that of the
        // holder taking the text.
        LoadedDocument loaded = LoadDocumentFile(files, path);
        if (!FitsInMemory(TextAreaCost(ShapeOf(loaded.Document.Text)), AvailableMemory()))
            throw MakeFailure(ErrorNumber::OutOfMemory);
        content.SetText(loaded.Document.Text);
        loaded.Document.Text.clear();
        format = loaded.Document.Format;
        identity = loaded.Identity;
        Bind(path, fileTitle);
        modified = false;
        return {};
    } catch (const Failure& failure) {
        return LoadFailed(failure);
    } catch (const std::bad_alloc&) {
        return LoadFailed(MakeFailure(ErrorNumber::OutOfMemory));
    }
}

Document::DiskChange Document::ChangeOnDisk(const QString& path) const {
    if (!identity)
        return DiskChange::None;
    const PathState now = files.StateOf(path);
    if (!ChangedSince(*identity, now))
        return DiskChange::None;
    return now.What == PathState::NoFile ? DiskChange::Gone : DiskChange::Changed;
}

SaveResult Document::Write(const QString& path, const QString& fileTitle) {
    try {
        const SavedDocument saved = SaveDocumentFile(files, path, content.TextToSave(), format);
        format = saved.Format;
        identity = saved.Identity;
        Bind(path, fileTitle);
        modified = false;
        return {};
    } catch (const Failure& failure) {
        return SaveFailed(failure);
    } catch (const std::bad_alloc&) {
        return SaveFailed(MakeFailure(ErrorNumber::OutOfMemory));
    }
}

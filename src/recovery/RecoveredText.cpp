#include "recovery/RecoveredText.h"

#include "files/FileSystem.h"
#include "platform/Failure.h"
#include "platform/NativePath.h"
#include "recovery/EditTarget.h"
#include "text/TextBuffer.h"

std::optional<QString> FirstText(const RecordContents& contents, FileSystem& files) {
    if (contents.Snapshot)
        return *contents.Snapshot;
    const RecordedDocument& document = contents.Document;
    if (!document.StartsFromFile || !document.Identity)
        return QString();
    if (contents.FileBytes)
        return DecodeDocument(*contents.FileBytes).Text;
    try {
        const std::unique_ptr<FileReader> reader = files.OpenFile(PathFromNative(document.Path));
        if (reader->Identity() != *document.Identity)
            return std::nullopt;
        QString text;
        DecodeDocumentInBlocks(
            *reader, [&text](QString piece) { text += piece; }, [&text] { text.clear(); });
        return text;
    } catch (const Failure&) {
        // Gone, changed while read, or not to be read: not the file the edits were made to.
        return std::nullopt;
    }
}

RecoveredText RebuildText(const RecordContents& contents, FileSystem& files) {
    RecoveredText result;
    std::optional<QString> first = FirstText(contents, files);
    if (!first) {
        result.What = RecoveredText::FileChanged;
        return result;
    }
    TextBuffer buffer(std::move(*first));
    BufferTarget target(buffer);
    const AppliedEdits applied = ApplyEdits(contents.Edits, target);
    result.EditsApplied = applied.Applied;
    result.What =
        applied.Stopped || contents.Damaged() ? RecoveredText::Partial : RecoveredText::Whole;
    result.Text = buffer.Text();
    return result;
}

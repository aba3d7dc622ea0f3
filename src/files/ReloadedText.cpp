#include "files/ReloadedText.h"

#include "files/Document.h"
#include "text/TextView.h"

#include <algorithm>
#include <utility>

namespace {

// How much of the two texts is compared at a time, each widened into a scratch string where
// its pieces do not hold it as one view.
constexpr qsizetype CompareBlock = 1 << 16;

qsizetype SharedStart(const TextBuffer& buffer, const TextBuffer& read) {
    const qsizetype limit = qMin(buffer.Length(), read.Length());
    QString ours, theirs;
    for (qsizetype at = 0; at < limit; at += CompareBlock) {
        const qsizetype size = qMin(CompareBlock, limit - at);
        const QStringView mine = buffer.View(at, size, ours);
        const QStringView other = read.View(at, size, theirs);
        if (mine != other)
            return at +
                   (std::mismatch(mine.begin(), mine.end(), other.begin()).first - mine.begin());
    }
    return limit;
}

// At most limit characters, so that the end never overlaps the start already shared.
qsizetype SharedEnd(const TextBuffer& buffer, const TextBuffer& read, qsizetype limit) {
    QString ours, theirs;
    for (qsizetype shared = 0; shared < limit; shared += CompareBlock) {
        const qsizetype size = qMin(CompareBlock, limit - shared);
        const QStringView mine = buffer.View(buffer.Length() - shared - size, size, ours);
        const QStringView other = read.View(read.Length() - shared - size, size, theirs);
        if (mine != other)
            return shared + (std::mismatch(mine.rbegin(), mine.rend(), other.rbegin()).first -
                             mine.rbegin());
    }
    return limit;
}

} // namespace

std::optional<SliceChange> ReplaceDiffering(TextBuffer& buffer, TextBuffer read) {
    qsizetype start = SharedStart(buffer, read);
    qsizetype end = SharedEnd(buffer, read, qMin(buffer.Length(), read.Length()) - start);
    if (start + end == buffer.Length() && start + end == read.Length())
        return std::nullopt;
    // What differs being most of both texts, the text read goes in whole, as one step that
    // holds both texts' pieces, rather than as a patchwork of the two.
    if (read.Length() - start - end > read.Length() / 2 &&
        buffer.Length() - start - end > buffer.Length() / 2)
        start = end = 0;
    const qsizetype removed = buffer.Length() - start - end;
    const qsizetype inserted = read.Length() - start - end;
    SliceChange change{start, buffer.Cut(start, removed), read.Cut(start, inserted)};
    buffer.Paste(start, change.Inserted);
    return change;
}

qsizetype PositionOnLine(const TextBuffer& buffer, qsizetype line, qsizetype column) {
    const qsizetype kept = qBound(qsizetype(0), line, buffer.LineCount() - 1);
    return buffer.LineStart(kept) + qBound(qsizetype(0), column, buffer.LineLength(kept));
}

LoadResult ReloadIntoView(Document& document, TextView& view, const ProgressReport& progress) {
    const qsizetype line = view.Buffer().LineOf(view.Caret());
    const qsizetype column = view.Caret() - view.Buffer().LineStart(line);
    const LoadResult result = document.Reload(
        [&view](TextBuffer read) {
            view.EditBuffer(
                [&read](TextBuffer& buffer) { return ReplaceDiffering(buffer, std::move(read)); });
        },
        progress);
    if (result.What == LoadResult::Loaded) {
        const qsizetype caret = PositionOnLine(view.Buffer(), line, column);
        view.SetSelection(caret, caret);
    }
    return result;
}

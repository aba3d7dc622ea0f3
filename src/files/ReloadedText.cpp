#include "files/ReloadedText.h"

#include "files/Document.h"
#include "text/TextView.h"

#include <algorithm>
#include <vector>

namespace {

// How much of the end is compared a visit at a time: the pieces are read back to front.
constexpr qsizetype EndBlock = 1 << 16;

qsizetype SharedStart(const TextBuffer& buffer, QStringView text) {
    qsizetype shared = 0;
    bool differs = false;
    buffer.ForEachPiece(0, qMin(buffer.Length(), text.size()), [&](QStringView piece) {
        if (differs)
            return;
        const QStringView other = text.sliced(shared, piece.size());
        if (piece == other) {
            shared += piece.size();
            return;
        }
        shared += std::mismatch(piece.begin(), piece.end(), other.begin()).first - piece.begin();
        differs = true;
    });
    return shared;
}

// At most limit characters, so that the end never overlaps the start already shared.
qsizetype SharedEnd(const TextBuffer& buffer, QStringView text, qsizetype limit) {
    const qsizetype length = buffer.Length();
    qsizetype shared = 0;
    // The buffer's own pieces, valid while it is not edited; a widened view would not outlast
    // its visit.
    std::vector<PieceView> pieces;
    while (shared < limit) {
        const qsizetype block = qMin(limit - shared, EndBlock);
        pieces.clear();
        buffer.ForEachPiece(length - shared - block, block,
                            [&pieces](PieceView piece) { pieces.push_back(piece); });
        for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
            const qsizetype size = piece->size();
            const QStringView other = text.sliced(text.size() - shared - size, size);
            qsizetype kept = size;
            while (kept > 0 && piece->at(kept - 1) == other[kept - 1])
                --kept;
            if (kept > 0)
                return shared + size - kept;
            shared += size;
        }
    }
    return shared;
}

} // namespace

std::optional<SliceChange> ReplaceDiffering(TextBuffer& buffer, const QString& text) {
    qsizetype start = SharedStart(buffer, text);
    qsizetype end = SharedEnd(buffer, text, qMin(buffer.Length(), text.size()) - start);
    if (start + end == buffer.Length() && start + end == text.size())
        return std::nullopt;
    // What differs being most of both texts, the text read goes in whole, shared by the
    // buffer and the undo step, rather than as a copy of nearly all of it.
    if (text.size() - start - end > text.size() / 2 &&
        buffer.Length() - start - end > buffer.Length() / 2)
        start = end = 0;
    const qsizetype removed = buffer.Length() - start - end;
    const qsizetype inserted = text.size() - start - end;
    TextBuffer read(QString(), buffer.PieceSize());
    if (inserted == text.size())
        read.Insert(0, text);
    else
        read.Insert(0, text.sliced(start, inserted));
    SliceChange change{start, buffer.Cut(start, removed), read.Cut(0, read.Length())};
    buffer.Paste(start, change.Inserted);
    return change;
}

qsizetype PositionOnLine(const TextBuffer& buffer, qsizetype line, qsizetype column) {
    const qsizetype kept = qBound(qsizetype(0), line, buffer.LineCount() - 1);
    return buffer.LineStart(kept) + qBound(qsizetype(0), column, buffer.LineLength(kept));
}

LoadResult ReloadIntoView(Document& document, TextView& view) {
    const qsizetype line = view.Buffer().LineOf(view.Caret());
    const qsizetype column = view.Caret() - view.Buffer().LineStart(line);
    const LoadResult result = document.Reload([&view](QString text) {
        view.EditBuffer([&text](TextBuffer& buffer) { return ReplaceDiffering(buffer, text); });
    });
    if (result.What == LoadResult::Loaded) {
        const qsizetype caret = PositionOnLine(view.Buffer(), line, column);
        view.SetSelection(caret, caret);
    }
    return result;
}

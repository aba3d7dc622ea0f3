#include "files/ReloadedText.h"

#include "files/Document.h"
#include "text/TextView.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// How much of the two texts is compared at a time, as the pieces that hold it.
constexpr qsizetype CompareBlock = 1 << 16;

std::vector<PieceView> PiecesOf(const TextBuffer& text, qsizetype at, qsizetype size) {
    std::vector<PieceView> pieces;
    text.ForEachPiece(at, size, [&pieces](PieceView piece) { pieces.push_back(piece); });
    return pieces;
}

// How many characters two runs of the same length share at their start, or with fromEnd at
// their end. Runs of one width are compared as their bytes first, without widening.
template <typename Mine, typename Theirs>
qsizetype SharedOf(const Mine& a, const Theirs& b, bool fromEnd) {
    const qsizetype n = a.size();
    if constexpr (std::is_same_v<Mine, Theirs>) {
        if (std::memcmp(a.data(), b.data(), size_t(n) * sizeof(*a.data())) == 0)
            return n;
    }
    const auto same = [&](qsizetype i) { return a[i].unicode() == b[i].unicode(); };
    qsizetype shared = 0;
    while (shared < n && same(fromEnd ? n - 1 - shared : shared))
        ++shared;
    return shared;
}

qsizetype SharedOf(PieceView a, PieceView b, bool fromEnd) {
    return a.Visit([&](auto mine) {
        return b.Visit([&](auto theirs) { return SharedOf(mine, theirs, fromEnd); });
    });
}

// How many characters the two ranges of the same length share at their start, or with fromEnd
// at their end, walking their pieces side by side.
qsizetype SharedRun(const TextBuffer& buffer, qsizetype mineAt, const TextBuffer& read,
                    qsizetype theirsAt, qsizetype size, bool fromEnd) {
    std::vector<PieceView> mine = PiecesOf(buffer, mineAt, size);
    std::vector<PieceView> theirs = PiecesOf(read, theirsAt, size);
    if (fromEnd) {
        std::reverse(mine.begin(), mine.end());
        std::reverse(theirs.begin(), theirs.end());
    }
    qsizetype shared = 0;
    size_t i = 0, j = 0;
    qsizetype inMine = 0, inTheirs = 0; // characters of the current pieces already compared
    while (i < mine.size() && j < theirs.size()) {
        const qsizetype n = qMin(mine[i].size() - inMine, theirs[j].size() - inTheirs);
        // The part of each piece next in the walk's direction.
        const auto part = [fromEnd, n](PieceView piece, qsizetype done) {
            return piece.mid(fromEnd ? piece.size() - done - n : done, n);
        };
        const qsizetype same = SharedOf(part(mine[i], inMine), part(theirs[j], inTheirs), fromEnd);
        shared += same;
        if (same < n)
            break;
        inMine += n;
        inTheirs += n;
        if (inMine == mine[i].size()) {
            ++i;
            inMine = 0;
        }
        if (inTheirs == theirs[j].size()) {
            ++j;
            inTheirs = 0;
        }
    }
    return shared;
}

// The shared run of [0, limit) counted from the start, or with fromEnd from the ends, block by
// block; stops early once stop says a part before this one has found its end.
qsizetype SharedWithin(const TextBuffer& buffer, const TextBuffer& read, qsizetype from,
                       qsizetype to, bool fromEnd, const std::atomic<qsizetype>* stop = nullptr,
                       qsizetype part = 0) {
    for (qsizetype at = from; at < to; at += CompareBlock) {
        if (stop && stop->load(std::memory_order_relaxed) < part)
            return at - from;
        const qsizetype size = qMin(CompareBlock, to - at);
        const qsizetype same = fromEnd ? SharedRun(buffer, buffer.Length() - at - size, read,
                                                   read.Length() - at - size, size, true)
                                       : SharedRun(buffer, at, read, at, size, false);
        if (same < size)
            return at - from + same;
    }
    return to - from;
}

// As SharedWithin over the whole of [0, limit): a large text is compared in parts on threads
// of their own, as one thread cannot read two texts from memory as fast as a load reads one.
qsizetype Shared(const TextBuffer& buffer, const TextBuffer& read, qsizetype limit, bool fromEnd) {
    constexpr qsizetype PartSize = qsizetype(16) << 20;
    const qsizetype cores = qMax(1, int(std::thread::hardware_concurrency()) / 2);
    const int parts = int(qBound(qsizetype(1), limit / PartSize, cores));
    if (parts == 1)
        return SharedWithin(buffer, read, 0, limit, fromEnd);
    const qsizetype each = (limit / parts + CompareBlock - 1) / CompareBlock * CompareBlock;
    std::vector<qsizetype> shared(size_t(parts), 0);
    // The first part to have found where the run ends: the parts after it need not go on.
    std::atomic<qsizetype> ended{parts};
    const auto run = [&](int part) {
        const qsizetype from = qMin(limit, part * each);
        const qsizetype to = part + 1 == parts ? limit : qMin(limit, from + each);
        shared[size_t(part)] = SharedWithin(buffer, read, from, to, fromEnd, &ended, part);
        if (shared[size_t(part)] < to - from) {
            qsizetype was = ended.load();
            while (part < was && !ended.compare_exchange_weak(was, part)) {
            }
        }
    };
    std::vector<std::thread> threads;
    for (int part = 1; part < parts; ++part)
        threads.emplace_back(run, part);
    run(0);
    for (std::thread& thread : threads)
        thread.join();
    qsizetype total = 0;
    for (int part = 0; part < parts; ++part) {
        total += shared[size_t(part)];
        const qsizetype to = part + 1 == parts ? limit : qMin(limit, (part + 1) * each);
        if (total < to)
            return total;
    }
    return limit;
}

qsizetype SharedStart(const TextBuffer& buffer, const TextBuffer& read) {
    return Shared(buffer, read, qMin(buffer.Length(), read.Length()), false);
}

// At most limit characters, so that the end never overlaps the start already shared.
qsizetype SharedEnd(const TextBuffer& buffer, const TextBuffer& read, qsizetype limit) {
    return Shared(buffer, read, limit, true);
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

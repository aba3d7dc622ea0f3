#include "search/BufferSearch.h"

#include "search/IndexOfTerm.h"
#include "text/TextBuffer.h"

#include <algorithm>
#include <vector>

namespace {
// Finds a term in a text fed block by block, left to right and without overlap, including
// occurrences that straddle blocks. Occurrences begin at or after `from`.
class BlockMatcher {
public:
    BlockMatcher(QStringView term, qsizetype from) : term(term), next(from) {}

    // Calls found(offset) for each occurrence that ends in this block; stops, returning false,
    // when found does.
    template <typename Found> bool Feed(qsizetype start, QStringView block, Found&& found) {
        const qsizetype length = term.size();
        if (!carry.isEmpty()) {
            const QString window = carry + block.left(length - 1);
            for (qsizetype at =
                     IndexOfTerm(window, term, std::max<qsizetype>(next - carryStart, 0));
                 at >= 0 && at < carry.size(); at = IndexOfTerm(window, term, at + length)) {
                next = carryStart + at + length;
                if (!found(carryStart + at))
                    return false;
            }
        }
        for (qsizetype at = IndexOfTerm(block, term, std::max<qsizetype>(next - start, 0)); at >= 0;
             at = IndexOfTerm(block, term, at + length)) {
            next = start + at + length;
            if (!found(start + at))
                return false;
        }
        if (block.size() >= length - 1)
            carry = block.right(length - 1).toString();
        else
            carry = QString(carry + block).right(length - 1);
        carryStart = start + block.size() - carry.size();
        return true;
    }

private:
    QStringView term;
    qsizetype next;
    QString carry; // the last characters fed, one fewer than the term's
    qsizetype carryStart = 0;
};

// Feeds the buffer's text from `from` to its end to found, as it is (MatchCase) or
// case-folded piece by piece (IgnoreCase), until found returns false. Tells progress the
// characters read after each piece; when it says stop, throws WorkCancelled.
template <typename Found>
void MatchInBuffer(const TextBuffer& buffer, QStringView comparedTerm, qsizetype from,
                   CaseMode mode, Found&& found, const ProgressReport& progress) {
    BlockMatcher matcher(comparedTerm, from);
    // A pair folds as one character: begin before the pair that `from` splits, and hold back
    // a high surrogate that ends a piece until the next piece comes.
    qsizetype position = from;
    if (mode == CaseMode::IgnoreCase && position > 0 && position < buffer.Length() &&
        buffer.At(position).isLowSurrogate() && buffer.At(position - 1).isHighSurrogate())
        --position;
    bool going = true;
    bool cancelled = false;
    QString held;
    QString block; // reused, so that folding allocates once, not once a piece
    qsizetype blockStart = position;
    const qsizetype total = buffer.Length() - position;
    const auto tell = [&] {
        if (going && progress && !progress(blockStart + held.size() - position, total)) {
            cancelled = true;
            going = false;
        }
    };
    buffer.ForEachPiece(position, buffer.Length() - position, [&](QStringView piece) {
        if (!going)
            return;
        if (mode == CaseMode::MatchCase) {
            going = matcher.Feed(blockStart, piece, found);
            blockStart += piece.size();
            tell();
            return;
        }
        block.resize(held.size() + piece.size());
        char16_t* chars = reinterpret_cast<char16_t*>(block.data());
        std::copy_n(piece.utf16(), piece.size(), std::copy_n(held.utf16(), held.size(), chars));
        held.clear();
        if (block.back().isHighSurrogate()) {
            held = block.back();
            block.chop(1);
        }
        FoldCaseInPlace(block);
        going = matcher.Feed(blockStart, block, found);
        blockStart += block.size();
        tell();
    });
    if (cancelled)
        throw WorkCancelled();
    if (going && !held.isEmpty())
        matcher.Feed(blockStart, CaseFolded(held), found);
}

QString CompareForm(QStringView term, CaseMode mode) {
    return mode == CaseMode::MatchCase ? term.toString() : CaseFolded(term);
}
} // namespace

qsizetype FindInBuffer(const TextBuffer& buffer, QStringView term, qsizetype start, CaseMode mode,
                       const ProgressReport& progress) {
    start = std::max<qsizetype>(start, 1);
    if (start > buffer.Length())
        return 0;
    if (term.isEmpty())
        return start;
    qsizetype found = -1;
    MatchInBuffer(
        buffer, CompareForm(term, mode), start - 1, mode,
        [&](qsizetype at) {
            found = at;
            return false;
        },
        progress);
    return found + 1;
}

SearchStep SearchBuffer(const TextBuffer& buffer, QStringView term, qsizetype cnt, CaseMode mode,
                        const ProgressReport& progress) {
    const qsizetype found = FindInBuffer(buffer, term, cnt, mode, progress);
    if (found > 0)
        return {found, found + term.size()};
    return {0, std::max(cnt, buffer.Length())};
}

std::optional<ReplaceEachChange> ReplaceAllInBuffer(TextBuffer& buffer, QStringView term,
                                                    QStringView replacement, CaseMode mode,
                                                    std::vector<qsizetype>* starts,
                                                    const ProgressReport& progress) {
    if (starts)
        starts->clear();
    if (term.isEmpty())
        return std::nullopt;
    // Find first, then build the new text in one pass over the pieces: replacing hit by hit
    // would descend the tree a million times.
    // Finding reads the text once and building it again once more: each is half the work.
    // Neither stops.
    const qint64 work = 2 * qint64(buffer.Length());
    const auto found = [&](qint64 done, qint64) {
        if (progress)
            progress(done, work);
        return true;
    };
    ReplaceEachChange change;
    MatchInBuffer(
        buffer, CompareForm(term, mode), 0, mode,
        [&](qsizetype at) {
            change.Hits.Add(at, term.size());
            if (starts)
                starts->push_back(at);
            return true;
        },
        found);
    if (change.Hits.IsEmpty())
        return std::nullopt;
    change.Hits.Squeeze();
    // An exact match is the term itself; a match ignoring case is read, as its undo brings it
    // back.
    change.Removed = mode == CaseMode::MatchCase ? HitTexts(term)
                                                 : ReadHitTexts(buffer, change.Hits, term.size());
    change.Inserted = HitTexts(replacement);
    if (change.Removed.Shared() &&
        change.Removed.At(0).Visit([&](auto removed) { return removed == replacement; }))
        return std::nullopt;
    const qint64 length = buffer.Length();
    ApplyReplaceEach(buffer, change, [&](qsizetype read) {
        if (progress)
            progress(length + read, work);
    });
    return change;
}

#include "text/ReplaceEach.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

bool AllLatin1(QStringView text) {
    char16_t all = 0;
    for (const QChar c : text)
        all |= c.unicode();
    return all < 0x100;
}

// Copies bytes without a call for the short runs between dense hits, which are most of them.
inline void CopyBytes(char* to, const char* from, qsizetype count) {
    if (count > 16) {
        std::memcpy(to, from, size_t(count));
    } else if (count >= 8) { // two words that overlap
        quint64 head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + count - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + count - 8, &tail, 8);
    } else if (count >= 4) {
        quint32 head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + count - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + count - 4, &tail, 4);
    } else if (count > 0) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    }
}

// Writes a new text into a buffer in blocks of about a megabyte, one byte a character while
// what it is given is Latin-1, so that the text is never held whole in a string of its own.
class BlockWriter {
public:
    explicit BlockWriter(TextBuffer& to) : to(to) {}

    // Inline for the common part: a short Latin-1 one that fits the block begun.
    void Add(PieceView part) {
        if (part.isEmpty())
            return;
        if (part.IsLatin1() && !wide && part.size() <= room) {
            CopyBytes(narrowAt, part.Latin1().data(), part.size());
            narrowAt += part.size();
            room -= part.size();
            return;
        }
        AddSlowly(part);
    }
    void Flush() {
        if (!narrow.isEmpty()) {
            narrow.resize(BlockSize - room);
            to.Append(std::exchange(narrow, QByteArray()));
        } else if (!block.isEmpty()) {
            block.resize(BlockSize - room);
            to.Append(std::exchange(block, QString()));
        }
        room = 0;
        wide = false;
    }

private:
    static constexpr qsizetype BlockSize = 1 << 20;

    void AddSlowly(PieceView part) {
        while (!part.isEmpty()) {
            if (room == 0)
                Flush();
            if (!wide) {
                // A UTF-16 piece of Latin-1 characters (a slice of a string shared with
                // someone else) is narrowed here, not widened and narrowed again.
                if (narrow.isEmpty()) {
                    narrow = QByteArray(BlockSize, Qt::Uninitialized);
                    narrowAt = narrow.data();
                    room = BlockSize;
                }
                const qsizetype taken = std::min(part.size(), room);
                const qsizetype narrowed = part.mid(0, taken).NarrowInto(narrowAt);
                narrowAt += narrowed;
                room -= narrowed;
                part = part.mid(narrowed, part.size() - narrowed);
                if (narrowed == taken)
                    continue;
            }
            // A wide block goes on until it is full, so that text of mixed pieces is not cut
            // into blocks of a piece each; the buffer narrows its Latin-1 parts.
            if (!wide) {
                Flush();
                wide = true;
                block = QString(BlockSize, Qt::Uninitialized);
                wideAt = reinterpret_cast<char16_t*>(block.data());
                room = BlockSize;
            }
            const qsizetype taken = std::min(part.size(), room);
            wideAt = part.mid(0, taken).WidenInto(wideAt);
            room -= taken;
            part = part.mid(taken, part.size() - taken);
        }
    }

    TextBuffer& to;
    bool wide = false;
    qsizetype room = 0; // left in the block being written
    QByteArray narrow;
    char* narrowAt = nullptr;
    QString block;
    char16_t* wideAt = nullptr;
};

// Walks the buffer from `from` to its end, handing between(part) the text outside the hits and
// hitPart(part) the text of each hit, in order, and calling hitEnd() after each hit's text
// (at once for a hit of no length). Every hit lies within the text, at or after `from`.
template <typename Between, typename HitPart, typename HitEnd>
void WalkHits(const TextBuffer& buffer, const HitGaps& hits, qsizetype length, qsizetype from,
              Between&& between, HitPart&& hitPart, HitEnd&& hitEnd) {
    HitGaps::Cursor next(hits, length);
    qsizetype position = from; // of the piece
    qsizetype inHit = 0;       // units of the hit begun still to come
    buffer.ForEachPiece(from, buffer.Length() - from, [&](PieceView piece) {
        const qsizetype end = position + piece.size();
        qsizetype at = position;
        while (at < end) {
            if (inHit > 0) {
                const qsizetype taken = std::min(inHit, end - at);
                hitPart(piece.mid(at - position, taken));
                at += taken;
                inHit -= taken;
                if (inHit == 0) {
                    hitEnd();
                    next.Next();
                }
                continue;
            }
            if (next.AtEnd() || next.Position() >= end) {
                between(piece.mid(at - position, end - at));
                break;
            }
            between(piece.mid(at - position, next.Position() - at));
            at = next.Position();
            if (length > 0) {
                inHit = length;
            } else {
                hitEnd();
                next.Next();
            }
        }
        position = end;
    });
    // Hits of no length at the very end of the text.
    for (; !next.AtEnd(); next.Next())
        hitEnd();
}

// Gathers the texts of hits one by one: while they are all the same, the first alone.
class HitTextCollector {
public:
    explicit HitTextCollector(qsizetype length) : length(length) {}

    void AddPart(PieceView part) {
        const qsizetype at = current.size();
        current.resize(at + part.size());
        part.WidenInto(reinterpret_cast<char16_t*>(current.data()) + at);
    }
    void EndHit() {
        if (hits == 0) {
            first = current;
        } else if (all.isEmpty() && current != first) {
            all.reserve(length * (hits + 1));
            for (qsizetype i = 0; i < hits; ++i)
                all += first;
        }
        if (!all.isEmpty())
            all += current;
        ++hits;
        current.resize(0);
    }
    HitTexts Finish() const {
        return all.isEmpty() ? HitTexts(first) : HitTexts::EachOwn(all, length);
    }

private:
    qsizetype length;
    qsizetype hits = 0;
    QString current;
    QString first;
    QString all; // every hit's, once one differs from the first
};

} // namespace

void HitGaps::Add(qsizetype position, qsizetype length) {
    quint64 gap = quint64(position - lastEnd);
    if (count == 0)
        first = position;
    sum += qsizetype(gap);
    lastEnd = position + length;
    ++count;
    // Written in place rather than appended: an append a hit costs more than the rest of it.
    if (gaps.size() - used < 10)
        gaps.resize(std::max<qsizetype>(64, 2 * gaps.size()));
    char* at = gaps.data() + used;
    do {
        const auto low = quint8(gap & 0x7F);
        gap >>= 7;
        *at++ = char(low | (gap ? 0x80 : 0));
    } while (gap);
    used = at - gaps.constData();
}

std::vector<qint64> HitGaps::Positions(qsizetype length) const {
    std::vector<qint64> positions;
    positions.reserve(size_t(count));
    for (Cursor hit(*this, length); !hit.AtEnd(); hit.Next())
        positions.push_back(hit.Position());
    return positions;
}

HitGaps::Cursor::Cursor(const HitGaps& hits, qsizetype length)
    : at(reinterpret_cast<const uchar*>(hits.gaps.constData())), end(at + hits.used),
      length(length) {
    Next();
    position -= length; // the first hit's gap counts from the start, not from a hit before
}

void HitGaps::Cursor::Next() {
    if (at == end) {
        atEnd = true;
        return;
    }
    quint64 gap = 0;
    for (int shift = 0;; shift += 7) {
        const uchar byte = *at++;
        gap |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    position += length + qsizetype(gap);
}

HitTexts::HitTexts(QStringView text) : HitTexts(text, text.size(), true) {}

HitTexts HitTexts::EachOwn(QStringView texts, qsizetype each) {
    return HitTexts(texts, each, false);
}

HitTexts::HitTexts(QStringView texts, qsizetype each, bool shared)
    : each(each), narrow(AllLatin1(texts)), shared(shared) {
    if (narrow)
        latin1 = texts.toLatin1();
    else
        utf16 = texts.toString();
}

PieceView HitTexts::At(qsizetype hit) const {
    const qsizetype from = shared ? 0 : hit * each;
    if (narrow)
        return PieceView(QLatin1StringView(latin1).sliced(from, each));
    return PieceView(QStringView(utf16).sliced(from, each));
}

QString HitTexts::Text() const {
    return narrow ? QString::fromLatin1(latin1) : utf16;
}

HitTexts ReadHitTexts(const TextBuffer& buffer, const HitGaps& hits, qsizetype length) {
    HitTextCollector texts(length);
    WalkHits(
        buffer, hits, length, hits.First(), [](PieceView) {},
        [&](PieceView part) { texts.AddPart(part); }, [&] { texts.EndHit(); });
    return texts.Finish();
}

void ReplaceHits(TextBuffer& buffer, const HitGaps& hits, qsizetype length,
                 const HitTexts& inserted, const std::function<void(qsizetype read)>& read) {
    if (hits.IsEmpty())
        return;
    TextBuffer fresh(QString(), buffer.PieceSize());
    BlockWriter writer(fresh);
    qsizetype hit = 0;
    // Told every 64K units, so that a million short parts do not make a million calls.
    constexpr qsizetype ReadStep = 1 << 16;
    qsizetype done = 0;
    qsizetype told = 0;
    const auto readPart = [&](PieceView part) {
        done += part.size();
        if (read && done - told >= ReadStep)
            read(told = done);
    };
    WalkHits(
        buffer, hits, length, 0,
        [&](PieceView part) {
            writer.Add(part);
            readPart(part);
        },
        readPart, [&] { writer.Add(inserted.At(hit++)); });
    if (read && done != told)
        read(done);
    writer.Flush();
    buffer = std::move(fresh);
}

QString RemovedText(const TextBuffer& after, const ReplaceEachChange& change, qsizetype most) {
    const qsizetype length = change.RemovedLength();
    if (most < 0 || most > length)
        most = length;
    QString text(most, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(text.data());
    char16_t* const end = to + most;
    // The text after the change holds the inserted texts at the hits: the removed ones go back.
    qsizetype hit = 0;
    qsizetype inserted = change.InsertedLength();
    const auto put = [&](PieceView part) {
        if (to != end)
            to = part.mid(0, std::min<qsizetype>(part.size(), end - to)).WidenInto(to);
    };
    WalkHits(
        after, change.Hits, change.Inserted.Each(), change.Position(),
        [&](PieceView part) {
            // Only what lies between the first hit and the last.
            part = part.mid(0, std::min(part.size(), inserted));
            inserted -= part.size();
            put(part);
        },
        [&](PieceView part) { inserted -= part.size(); }, [&] { put(change.Removed.At(hit++)); });
    return text;
}

/*
 * Turns batches of edits into checksummed frames and back. A record is the magic, then frames,
 * each a header and a payload: the time of the last change, then operations, each an operation
 * byte and its fields. BatchEncoder gathers small fields in payload and puts off the bytes of
 * texts held in pieces until WriteFrame weaves them in at the offsets noted in deferred.
 * ParseRecord walks the frames, and ReadBatch takes over a batch only when all of it reads well.
 * Writer and reader must agree field by field, as nothing in the payload names its fields.
 */
#include "recovery/RecordFormat.h"

#include "recovery/Crc32.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

// Changing the layout of anything below makes a new header, which older readers refuse whole.
constexpr char Magic[] = "TYLREC01";
// Without the literal's closing zero.
constexpr qsizetype MagicSize = 8;
// Payload length, then CRC-32 of the length fields and the payload; a long frame's 64-bit
// length follows.
constexpr qsizetype FrameHeaderSize = 8;
constexpr qsizetype LongFrameHeaderSize = 16;

// These numbers are stored in records, so a changed or reused one would make records already
// written read as something else.
enum Operation : quint8 {
    DocumentOp = 1,
    FileBytesOp = 2,
    SnapshotOp = 3,
    InsertOp = 4,
    RemoveOp = 5,
    ReplaceEachOp = 6,
    ReplaceEachOwnOp = 7,
};

enum TextForm : quint8 { Latin1Form = 0, Utf8Form = 1, Utf16Form = 2 };

void PutVarint(QByteArray& out, quint64 value) {
    // Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes AC 02, and 0
    // still takes one byte. Ten bytes are needed for 64 bits, since nine hold only 63.
    char bytes[10];
    int n = 0;
    do {
        const auto low = quint8(value & 0x7F);
        value >>= 7;
        bytes[n++] = char(low | (value ? 0x80 : 0));
    } while (value);
    out.append(bytes, n);
}

// Folds the sign into the lowest bit so that small negative values stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. Shifting a negative value right by 63 gives all ones, which flips the
// other bits.
quint64 ZigZag(qint64 value) {
    return (quint64(value) << 1) ^ quint64(value >> 63);
}
// Halves the value and flips it when the lowest bit is set: 3 gives 1 ^ -1, which is -2.
qint64 UnZigZag(quint64 value) {
    return qint64(value >> 1) ^ -qint64(value & 1);
}

void PutBytes(QByteArray& out, QByteArrayView bytes) {
    PutVarint(out, quint64(bytes.size()));
    out.append(bytes);
}

bool IsLatin1(QStringView text) {
    // Any unit of 0x100 or more leaves a high bit in all, so one test at the end serves the whole
    // text. An empty text counts as Latin-1.
    char16_t all = 0;
    for (const QChar c : text)
        all |= c.unicode();
    return all < 0x100;
}

bool HasLoneSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A whole pair is stepped over, so that its low half is not taken for a lone one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// Picks the shortest form that keeps every unit: Latin-1 at one byte, then UTF-8 if it beats two
// bytes a unit, then UTF-16. Six Cyrillic letters take 12 bytes either way and go as UTF-16; with
// a space after them UTF-8 wins, 13 to 14.
void PutText(QByteArray& out, QStringView text) {
    if (IsLatin1(text)) {
        out.append(char(Latin1Form));
        PutVarint(out, quint64(text.size()));
        const qsizetype at = out.size();
        out.resize(at + text.size());
        char* to = out.data() + at;
        for (const QChar c : text)
            *to++ = char(c.unicode());
        return;
    }
    // UTF-8 would turn a lone surrogate into another character.
    if (!HasLoneSurrogate(text)) {
        const QByteArray utf8 = text.toUtf8();
        if (utf8.size() < 2 * text.size()) {
            out.append(char(Utf8Form));
            // Both lengths go in: the units let the reader check what it decoded, the bytes tell
            // it where the text ends.
            PutVarint(out, quint64(text.size()));
            PutBytes(out, utf8);
            return;
        }
    }
    out.append(char(Utf16Form));
    PutVarint(out, quint64(text.size()));
    const qsizetype at = out.size();
    out.resize(at + 2 * text.size());
    qToLittleEndian<char16_t>(text.utf16(), text.size(), out.data() + at);
}

// What PutText needs to know of a text held in pieces before it writes the first byte.
struct SliceForm {
    bool Latin1 = true;
    bool LoneSurrogate = false;
    // Counted only when Latin1 is false, and of no use when LoneSurrogate is set.
    qint64 Utf8Bytes = 0;
};

SliceForm FormOf(const TextSlice& text) {
    SliceForm form;
    // Pieces kept as Latin-1 need no look; the others are scanned until one is found to go beyond
    // Latin-1.
    text.ForEachPiece([&](PieceView piece) {
        if (form.Latin1 && !piece.IsLatin1())
            form.Latin1 = IsLatin1(piece.Utf16());
    });
    if (form.Latin1)
        return form;
    // A pair may be cut by a piece's end, so its high half is carried to the next piece.
    bool high = false;
    const auto add = [&](char16_t c) {
        if (high) {
            high = false;
            if (QChar::isLowSurrogate(c)) {
                form.Utf8Bytes += 4;
                return;
            }
            // The high half that waited has no low half after it; c itself is still to be judged
            // below.
            form.LoneSurrogate = true;
        }
        if (QChar::isHighSurrogate(c))
            high = true;
        else if (QChar::isLowSurrogate(c))
            form.LoneSurrogate = true;
        else
            form.Utf8Bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    };
    text.ForEachPiece([&](PieceView piece) {
        if (piece.IsLatin1()) {
            for (const char c : piece.Latin1())
                add(uchar(c));
        } else {
            for (const QChar c : piece.Utf16())
                add(c.unicode());
        }
    });
    // A high half still waiting at the text's end is alone too.
    form.LoneSurrogate = form.LoneSurrogate || high;
    return form;
}

// UTF-8 of text with no lone surrogate, a pair's high half carried over a piece's end.
class Utf8Writer {
public:
    // Writes the bytes of c at to and returns the place after them. A high half writes nothing and
    // waits in high, so one writer must see all units of a text in order. U+1F600 comes as D83D
    // DE00: nothing for the first unit, F0 9F 98 80 for the second.
    char* Add(char* to, char16_t c) {
        if (high) {
            const char32_t code = QChar::surrogateToUcs4(high, c);
            high = 0;
            *to++ = char(0xF0 | (code >> 18));
            *to++ = char(0x80 | ((code >> 12) & 0x3F));
            *to++ = char(0x80 | ((code >> 6) & 0x3F));
            *to++ = char(0x80 | (code & 0x3F));
        } else if (QChar::isHighSurrogate(c)) {
            high = c;
        } else if (c < 0x80) {
            *to++ = char(c);
        } else if (c < 0x800) {
            *to++ = char(0xC0 | (c >> 6));
            *to++ = char(0x80 | (c & 0x3F));
        } else {
            *to++ = char(0xE0 | (c >> 12));
            *to++ = char(0x80 | ((c >> 6) & 0x3F));
            *to++ = char(0x80 | (c & 0x3F));
        }
        return to;
    }

private:
    // 0 while no high half waits; no surrogate has that value.
    char16_t high = 0;
};

// Texts held in pieces are encoded a block at a time as the frame is written.
constexpr qsizetype EncodedBlockSize = qsizetype(1) << 20;

// Encodes a text of pieces in the given form, handing each block to emit (false stops it).
template <typename Emit> bool EncodeInBlocks(const TextSlice& text, TextForm form, Emit&& emit) {
    // Pieces are added whole, so a block may pass EncodedBlockSize by up to one piece's bytes
    // before it is handed on.
    QByteArray block;
    Utf8Writer utf8;
    bool ok = true;
    text.ForEachPiece([&](PieceView piece) {
        // After a failed emit the pieces left are passed over.
        if (!ok)
            return;
        // A low half whose high half ended the last piece makes four bytes of one unit.
        const qsizetype most = form == Latin1Form  ? piece.size()
                               : form == Utf16Form ? 2 * piece.size()
                                                   : 3 * piece.size() + 1;
        const qsizetype at = block.size();
        // Room for the worst case, cut back after the piece to what was written.
        block.resize(at + most);
        char* to = block.data() + at;
        if (form == Latin1Form) {
            if (piece.IsLatin1())
                to = std::copy_n(piece.Latin1().data(), piece.size(), to);
            else
                for (const QChar c : piece.Utf16())
                    *to++ = char(c.unicode());
        } else if (form == Utf8Form) {
            if (piece.IsLatin1()) {
                for (const char c : piece.Latin1())
                    to = utf8.Add(to, uchar(c));
            } else {
                for (const QChar c : piece.Utf16())
                    to = utf8.Add(to, c.unicode());
            }
        } else if (piece.IsLatin1()) {
            for (const char c : piece.Latin1()) {
                qToLittleEndian<char16_t>(uchar(c), to);
                to += 2;
            }
        } else {
            qToLittleEndian<char16_t>(piece.Utf16().utf16(), piece.size(), to);
            to += 2 * piece.size();
        }
        block.truncate(to - block.constData());
        if (block.size() >= EncodedBlockSize) {
            ok = emit(QByteArrayView(block));
            block.truncate(0);
        }
    });
    // Bytes that never filled a block are emitted here; an empty text emits nothing and counts as
    // done.
    return ok && (block.isEmpty() || emit(QByteArrayView(block)));
}

// The form a text held in pieces is written in, and its bytes: as PutText would choose for the
// text whole.
std::pair<TextForm, qint64> ChosenForm(const TextSlice& text) {
    // The byte count must be exactly what EncodeInBlocks will produce: PutPieces writes it ahead
    // of a UTF-8 text and adds it to deferredBytes before any of the text is encoded.
    const SliceForm form = FormOf(text);
    if (form.Latin1)
        return {Latin1Form, text.Length()};
    if (!form.LoneSurrogate && form.Utf8Bytes < 2 * text.Length())
        return {Utf8Form, form.Utf8Bytes};
    return {Utf16Form, 2 * text.Length()};
}

// A frame's length, in 32 bits, or for a payload of 4 GiB or more as all ones followed by the
// length in 64 bits after the checksum.
constexpr quint32 LongFrameMark = 0xFFFFFFFFu;

// Reads what the encoder wrote, refusing anything that runs past the bytes or makes no sense.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : data(bytes) {}
    bool AtEnd() const { return at == data.size(); }
    qsizetype Left() const { return data.size() - at; }

    bool Byte(quint8& value) {
        if (at >= data.size())
            return false;
        value = quint8(data[at++]);
        return true;
    }
    bool Varint(quint64& value) {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            quint8 byte = 0;
            if (!Byte(byte))
                return false;
            value |= quint64(byte & 0x7F) << shift;
            // The tenth byte, at shift 63, has room for one bit: a value above 1 would lose bits
            // there, so it is refused, as is a varint that goes on past ten bytes.
            if (!(byte & 0x80))
                return shift < 63 || byte <= 1;
        }
        return false;
    }
    // A count or position, which must fit a qint64.
    bool Count(qint64& value) {
        quint64 raw = 0;
        if (!Varint(raw) || raw > quint64(std::numeric_limits<qint64>::max()))
            return false;
        value = qint64(raw);
        return true;
    }
    bool Bytes(QByteArrayView& bytes, qint64 size) {
        // Compared with what is left, so that a huge size cannot overflow at + size.
        if (size < 0 || size > Left())
            return false;
        bytes = data.sliced(at, size);
        at += size;
        return true;
    }
    bool SizedBytes(QByteArrayView& bytes) {
        qint64 size = 0;
        return Count(size) && Bytes(bytes, size);
    }
    // A null text passes over the bytes without decoding them, as a summary read does.
    bool Text(QString* text) {
        quint8 form = 0;
        qint64 units = 0;
        if (!Byte(form) || !Count(units))
            return false;
        QByteArrayView bytes;
        switch (form) {
        case Latin1Form:
            if (!Bytes(bytes, units))
                return false;
            if (text)
                *text = QString::fromLatin1(bytes);
            return true;
        case Utf8Form:
            if (!SizedBytes(bytes))
                return false;
            if (text) {
                *text = QString::fromUtf8(bytes);
                return text->size() == units;
            }
            return true;
        case Utf16Form:
            // Halving what is left keeps 2 * units from overflowing on a damaged count.
            if (units > Left() / 2 || !Bytes(bytes, 2 * units))
                return false;
            if (text) {
                *text = QString(units, Qt::Uninitialized);
                qFromLittleEndian<char16_t>(bytes.data(), units, text->data());
            }
            return true;
        default:
            return false;
        }
    }

private:
    QByteArrayView data;
    // Never past data.size(): Byte and Bytes check before they move it, and the other reads are
    // made of these two.
    qsizetype at = 0;
};

bool ReadDocument(Reader& in, RecordedDocument& document) {
    quint8 flags = 0;
    quint8 encoding = 0, mark = 0, lineBreak = 0;
    QByteArrayView path;
    quint64 device = 0, inode = 0, seconds = 0;
    qint64 size = 0, nanoseconds = 0;
    quint64 id = 0, generation = 0;
    // The order must be that of BatchEncoder::Document.
    if (!in.Varint(id) || !in.Varint(generation) || !in.Byte(flags) || !in.Text(&document.Title) ||
        !in.SizedBytes(path) || !in.Varint(device) || !in.Varint(inode) || !in.Count(size) ||
        !in.Varint(seconds) || !in.Count(nanoseconds) || !in.Byte(encoding) || !in.Byte(mark) ||
        !in.Byte(lineBreak))
        return false;
    // Flag 1 is a file name, 2 a start from the file, 4 an identity. Document never writes 2
    // without 4, so that is refused as damage, like values past the ends of the enums.
    if (flags > 7 || ((flags & 2) && !(flags & 4)) || encoding > quint8(TextEncoding::Latin1) ||
        mark > 1 || lineBreak > quint8(LineBreak::ParagraphSeparator))
        return false;
    document.Id = id;
    document.Generation = generation;
    document.HasFileName = flags & 1;
    document.StartsFromFile = flags & 2;
    document.Path = path.toByteArray();
    if (flags & 4)
        document.Identity = FileIdentity{device, inode, size, UnZigZag(seconds), nanoseconds};
    document.Format = {TextEncoding(encoding), mark == 1, LineBreak(lineBreak)};
    return true;
}

bool ReadEdit(Reader& in, quint8 operation, RecordedEdit* edit) {
    RecordedEdit scratch;
    // Without edit the fields must still be read to get past them, so they go into scratch.
    RecordedEdit& e = edit ? *edit : scratch;
    switch (operation) {
    case InsertOp:
        e.What = RecordedEdit::Insert;
        return in.Count(e.Position) && in.Text(edit ? &e.Text : nullptr);
    case RemoveOp:
        e.What = RecordedEdit::Remove;
        return in.Count(e.Position) && in.Count(e.Length);
    case ReplaceEachOp:
    case ReplaceEachOwnOp: {
        e.What =
            operation == ReplaceEachOp ? RecordedEdit::ReplaceEach : RecordedEdit::ReplaceEachOwn;
        qint64 count = 0;
        // Each position takes at least one byte, so a count above the bytes left is damage, and is
        // refused before reserve asks for memory.
        if (!in.Count(e.Length) || !in.Text(edit ? &e.Text : nullptr) || !in.Count(count) ||
            count > in.Left())
            return false;
        if (edit)
            e.Positions.reserve(size_t(count));
        qint64 position = 0;
        for (qint64 i = 0; i < count; ++i) {
            qint64 gap = 0;
            if (!in.Count(gap))
                return false;
            // Each position lies at least a removed length past the one before.
            const qint64 step = i == 0 ? 0 : e.Length;
            constexpr qint64 Most = std::numeric_limits<qint64>::max();
            // Tested by subtraction before adding, so that the sum cannot overflow.
            if (step > Most - position || gap > Most - position - step)
                return false;
            // Undoes the gaps that Edit wrote: a length of 3 with gaps 5, 2 and 7 gives 5, then 5
            // + 3 + 2 = 10, then 10 + 3 + 7 = 20.
            position += step + gap;
            if (edit)
                e.Positions.push_back(position);
        }
        return true;
    }
    default:
        return false;
    }
}

// Reads one batch into contents; false, with contents as they were, when it makes no sense.
bool ReadBatch(QByteArrayView payload, RecordContents& contents, ReadDepth depth) {
    RecordContents next;
    const bool summary = depth == ReadDepth::Summary;
    Reader in(payload);
    qint64 lastChange = 0;
    quint64 rawTime = 0;
    if (!in.Varint(rawTime))
        return false;
    lastChange = UnZigZag(rawTime);
    const bool first = !contents.HasDocument;
    // Read into a copy only of what the batch may change, so that a bad batch leaves no trace.
    std::optional<QString> snapshot;
    std::optional<QByteArray> fileBytes;
    std::vector<RecordedEdit> edits;
    std::optional<RecordedDocument> document;
    while (!in.AtEnd()) {
        quint8 operation = 0;
        if (!in.Byte(operation))
            return false;
        // A document comes once, as the first operation of the record's first batch: before it
        // nothing else is accepted, after it no second one.
        if ((operation == DocumentOp) != (first && !document))
            return false;
        switch (operation) {
        case DocumentOp:
            document.emplace();
            if (!ReadDocument(in, *document))
                return false;
            break;
        case FileBytesOp: {
            QByteArrayView bytes;
            if (!in.SizedBytes(bytes))
                return false;
            if (!summary)
                fileBytes = bytes.toByteArray();
            break;
        }
        case SnapshotOp: {
            QString text;
            if (!in.Text(summary ? nullptr : &text))
                return false;
            // A snapshot is the whole text, so edits that came before it in the batch no longer
            // count.
            edits.clear();
            // In a summary the text was not decoded, yet snapshot is set, so that contents still
            // tells there is one.
            snapshot = std::move(text);
            break;
        }
        default: {
            RecordedEdit edit;
            if (!ReadEdit(in, operation, summary ? nullptr : &edit))
                return false;
            if (!summary)
                edits.push_back(std::move(edit));
        }
        }
    }
    if (first && !document)
        return false;
    // No check fails from here on, so contents takes over the batch as a whole.
    if (document) {
        contents.HasDocument = true;
        contents.Document = std::move(*document);
    }
    contents.LastChangeMilliseconds = lastChange;
    if (fileBytes)
        contents.FileBytes = std::move(fileBytes);
    if (snapshot) {
        contents.Snapshot = std::move(snapshot);
        // Edits of earlier batches led up to a text that the snapshot now replaces.
        contents.Edits.clear();
    }
    for (RecordedEdit& edit : edits)
        contents.Edits.push_back(std::move(edit));
    return true;
}

} // namespace

BatchEncoder::BatchEncoder(qint64 lastChangeMilliseconds) {
    // Zigzag because the time is signed. Every payload starts with it, so ReadBatch refuses an
    // empty one.
    PutVarint(payload, ZigZag(lastChangeMilliseconds));
}

void BatchEncoder::Document(const RecordedDocument& d) {
    payload.append(char(DocumentOp));
    PutVarint(payload, d.Id);
    PutVarint(payload, d.Generation);
    // Without an identity the loaded file could not be told from another, so the flag is dropped.
    const bool fromFile = d.StartsFromFile && d.Identity;
    payload.append(char((d.HasFileName ? 1 : 0) | (fromFile ? 2 : 0) | (d.Identity ? 4 : 0)));
    PutText(payload, d.Title);
    PutBytes(payload, d.Path);
    // Default fields stand in for a missing identity, so that the layout stays the same either
    // way.
    const FileIdentity identity = d.Identity.value_or(FileIdentity());
    PutVarint(payload, identity.Device);
    PutVarint(payload, identity.Inode);
    PutVarint(payload, quint64(qMax<qint64>(0, identity.Size)));
    PutVarint(payload, ZigZag(identity.ModifiedSeconds));
    PutVarint(payload, quint64(qMax<qint64>(0, identity.ModifiedNanoseconds)));
    payload.append(char(d.Format.Encoding));
    payload.append(char(d.Format.ByteOrderMark ? 1 : 0));
    payload.append(char(d.Format.Break));
}

void BatchEncoder::FileBytes(QByteArrayView bytes) {
    payload.append(char(FileBytesOp));
    PutBytes(payload, bytes);
}

void BatchEncoder::Snapshot(QStringView text) {
    payload.append(char(SnapshotOp));
    PutText(payload, text);
}

void BatchEncoder::Snapshot(const TextSlice& text) {
    payload.append(char(SnapshotOp));
    PutPieces(text);
}

void BatchEncoder::Edit(const RecordedEdit& edit) {
    switch (edit.What) {
    case RecordedEdit::Insert:
        payload.append(char(InsertOp));
        PutVarint(payload, quint64(edit.Position));
        PutText(payload, edit.Text);
        break;
    case RecordedEdit::Remove:
        payload.append(char(RemoveOp));
        PutVarint(payload, quint64(edit.Position));
        PutVarint(payload, quint64(edit.Length));
        break;
    case RecordedEdit::ReplaceEach:
    case RecordedEdit::ReplaceEachOwn: {
        payload.append(
            char(edit.What == RecordedEdit::ReplaceEach ? ReplaceEachOp : ReplaceEachOwnOp));
        PutVarint(payload, quint64(edit.Length));
        PutText(payload, edit.Text);
        PutVarint(payload, quint64(edit.Positions.size()));
        // A length of 3 at 5, 10 and 20 is stored as 5, 2 and 7. Positions must ascend with their
        // ranges apart, or a gap would turn negative and be stored as a huge number.
        qint64 end = 0;
        for (size_t i = 0; i < edit.Positions.size(); ++i) {
            // The gap from the end of the range before: small numbers for dense hits.
            PutVarint(payload, quint64(edit.Positions[i] - (i == 0 ? 0 : end)));
            end = edit.Positions[i] + edit.Length;
        }
        break;
    }
    }
}

void BatchEncoder::Insert(qint64 position, const TextSlice& text) {
    payload.append(char(InsertOp));
    PutVarint(payload, quint64(position));
    PutPieces(text);
}

// The text's form and length go in now; its bytes only as the frame is written.
void BatchEncoder::PutPieces(const TextSlice& text) {
    const auto [form, bytes] = ChosenForm(text);
    payload.append(char(form));
    PutVarint(payload, quint64(text.Length()));
    if (form == Utf8Form)
        PutVarint(payload, quint64(bytes));
    // At is the payload offset where the text's bytes belong; fields added to payload later follow
    // them in the frame.
    deferred.push_back({payload.size(), text, quint8(form)});
    deferredBytes += bytes;
}

qint64 BatchEncoder::FrameSize() const {
    // The header adds 8 bytes, or 16 for a long payload; no text is encoded to find this.
    return FrameHeader(Size()).size() + Size();
}

bool BatchEncoder::WriteFrame(const FrameWriter& write) const {
    QByteArray header = FrameHeader(Size());
    // The checksum covers the length fields, then the payload.
    quint32 crc = Crc32(QByteArrayView(header).first(4));
    if (header.size() > FrameHeaderSize)
        crc = Crc32(QByteArrayView(header).sliced(FrameHeaderSize), crc);
    // The payload starts after room left for the header. Calls to put must follow payload order,
    // as both the checksum and the offset run on from the call before.
    qint64 offset = header.size();
    const auto put = [&](QByteArrayView bytes) {
        crc = Crc32(bytes, crc);
        const bool written = bytes.isEmpty() || write(bytes, offset);
        offset += bytes.size();
        return written;
    };
    qsizetype from = 0;
    for (const Deferred& text : deferred) {
        // First the fields up to the text, then its bytes: with 40 bytes in payload and a text of
        // 100 at 12, put sees payload 0 to 12, the text, then payload 12 to 40.
        if (!put(QByteArrayView(payload).sliced(from, text.At - from)) ||
            !EncodeInBlocks(text.Text, TextForm(text.Form), put))
            return false;
        from = text.At;
    }
    if (!put(QByteArrayView(payload).sliced(from)))
        return false;
    // Last, so that a frame cut short by a crash never carries a checksum of its own.
    qToLittleEndian<quint32>(crc, header.data() + 4);
    return write(header, 0);
}

QByteArray BatchEncoder::Frame() const {
    QByteArray frame(FrameSize(), Qt::Uninitialized);
    // The writer cannot fail here, so the result needs no look.
    WriteFrame([&frame](QByteArrayView bytes, qint64 offset) {
        std::copy_n(bytes.data(), bytes.size(), frame.data() + offset);
        return true;
    });
    return frame;
}

QByteArray FrameHeader(qint64 payloadSize) {
    // A payload of exactly FFFFFFFF bytes goes long too, since that length in 32 bits would read
    // as the mark.
    const bool isLong = quint64(payloadSize) >= LongFrameMark;
    // Bytes 4 to 7 stay zero until WriteFrame puts the checksum there.
    QByteArray header(isLong ? LongFrameHeaderSize : FrameHeaderSize, '\0');
    qToLittleEndian<quint32>(isLong ? LongFrameMark : quint32(payloadSize), header.data());
    if (isLong)
        qToLittleEndian<quint64>(quint64(payloadSize), header.data() + FrameHeaderSize);
    return header;
}

QByteArray RecordHeader() {
    return QByteArray(Magic, MagicSize);
}

RecordContents ParseRecord(QByteArrayView bytes, ReadDepth depth) {
    RecordContents contents;
    // With a wrong or missing magic no frame is read and every byte counts as lost.
    if (bytes.size() < MagicSize || bytes.first(MagicSize) != QByteArrayView(Magic, MagicSize)) {
        contents.LostBytes = bytes.size();
        return contents;
    }
    qsizetype at = MagicSize;
    while (bytes.size() - at >= FrameHeaderSize) {
        quint64 length = qFromLittleEndian<quint32>(bytes.data() + at);
        const quint32 crc = qFromLittleEndian<quint32>(bytes.data() + at + 4);
        // The same order as in WriteFrame: the 32-bit length, the 64-bit one if there is one, then
        // the payload. In another order no checksum would match.
        quint32 expected = Crc32(bytes.sliced(at, 4));
        qsizetype headerSize = FrameHeaderSize;
        if (length == LongFrameMark) {
            if (bytes.size() - at < LongFrameHeaderSize)
                break;
            length = qFromLittleEndian<quint64>(bytes.data() + at + FrameHeaderSize);
            expected = Crc32(bytes.sliced(at + FrameHeaderSize, 8), expected);
            headerSize = LongFrameHeaderSize;
        }
        // A frame cut short ends the walk. In a record of 50 bytes whose first frame takes 28, at
        // is 36; a next length of 20 exceeds the 50 - 36 - 8 = 6 left, so 36 bytes are whole and
        // 14 lost.
        if (length > quint64(bytes.size() - at - headerSize))
            break;
        const QByteArrayView payload = bytes.sliced(at + headerSize, qsizetype(length));
        // Nothing after a bad frame is read, even if whole: its edits would count positions in a
        // text that lacks the bad frame's edits.
        if (Crc32(payload, expected) != crc || !ReadBatch(payload, contents, depth))
            break;
        at += headerSize + qsizetype(length);
    }
    contents.WholeBytes = at;
    contents.LostBytes = bytes.size() - at;
    return contents;
}

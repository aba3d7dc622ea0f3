#include "recovery/RecordFormat.h"

#include "recovery/Crc32.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

// Changing the layout of anything below makes a new header, which older readers refuse whole.
constexpr char Magic[] = "TYLREC01";
constexpr qsizetype MagicSize = 8;
constexpr qsizetype FrameHeaderSize = 8; // payload length, then CRC-32 of length and payload

enum Operation : quint8 {
    DocumentOp = 1,
    FileBytesOp = 2,
    SnapshotOp = 3,
    InsertOp = 4,
    RemoveOp = 5,
    ReplaceEachOp = 6,
};

enum TextForm : quint8 { Latin1Form = 0, Utf8Form = 1, Utf16Form = 2 };

void PutVarint(QByteArray& out, quint64 value) {
    char bytes[10];
    int n = 0;
    do {
        const auto low = quint8(value & 0x7F);
        value >>= 7;
        bytes[n++] = char(low | (value ? 0x80 : 0));
    } while (value);
    out.append(bytes, n);
}

quint64 ZigZag(qint64 value) {
    return (quint64(value) << 1) ^ quint64(value >> 63);
}
qint64 UnZigZag(quint64 value) {
    return qint64(value >> 1) ^ -qint64(value & 1);
}

void PutBytes(QByteArray& out, QByteArrayView bytes) {
    PutVarint(out, quint64(bytes.size()));
    out.append(bytes);
}

bool IsLatin1(QStringView text) {
    char16_t all = 0;
    for (const QChar c : text)
        all |= c.unicode();
    return all < 0x100;
}

bool HasLoneSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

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
    qint64 Utf8Bytes = 0;
};

SliceForm FormOf(const TextSlice& text) {
    SliceForm form;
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
    form.LoneSurrogate = form.LoneSurrogate || high;
    return form;
}

// UTF-8 of text with no lone surrogate, a pair's high half carried over a piece's end.
class Utf8Writer {
public:
    explicit Utf8Writer(char* to) : to(to) {}
    void Add(char16_t c) {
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
    }

private:
    char* to;
    char16_t high = 0;
};

// As PutText of the text whole, without ever holding it whole: a snapshot of 200 MB is
// written from the buffer's pieces, on the disk's thread, while the window edits on.
void PutText(QByteArray& out, const TextSlice& text) {
    const SliceForm form = FormOf(text);
    const qsizetype units = text.Length();
    const auto grow = [&out](qsizetype bytes) {
        const qsizetype at = out.size();
        out.resize(at + bytes);
        return out.data() + at;
    };
    if (form.Latin1) {
        out.append(char(Latin1Form));
        PutVarint(out, quint64(units));
        char* to = grow(units);
        text.ForEachPiece([&](PieceView piece) {
            if (piece.IsLatin1())
                to = std::copy_n(piece.Latin1().data(), piece.size(), to);
            else
                for (const QChar c : piece.Utf16())
                    *to++ = char(c.unicode());
        });
        return;
    }
    if (!form.LoneSurrogate && form.Utf8Bytes < 2 * units) {
        out.append(char(Utf8Form));
        PutVarint(out, quint64(units));
        PutVarint(out, quint64(form.Utf8Bytes));
        Utf8Writer writer(grow(form.Utf8Bytes));
        text.ForEachPiece([&](PieceView piece) {
            if (piece.IsLatin1()) {
                for (const char c : piece.Latin1())
                    writer.Add(uchar(c));
            } else {
                for (const QChar c : piece.Utf16())
                    writer.Add(c.unicode());
            }
        });
        return;
    }
    out.append(char(Utf16Form));
    PutVarint(out, quint64(units));
    char* to = grow(2 * units);
    text.ForEachPiece([&](PieceView piece) {
        if (piece.IsLatin1()) {
            for (const char c : piece.Latin1()) {
                qToLittleEndian<char16_t>(uchar(c), to);
                to += 2;
            }
        } else {
            qToLittleEndian<char16_t>(piece.Utf16().utf16(), piece.size(), to);
            to += 2 * piece.size();
        }
    });
}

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
    qsizetype at = 0;
};

bool ReadDocument(Reader& in, RecordedDocument& document) {
    quint8 flags = 0;
    quint8 encoding = 0, mark = 0, lineBreak = 0;
    QByteArrayView path;
    quint64 device = 0, inode = 0, seconds = 0;
    qint64 size = 0, nanoseconds = 0;
    quint64 id = 0, generation = 0;
    if (!in.Varint(id) || !in.Varint(generation) || !in.Byte(flags) || !in.Text(&document.Title) ||
        !in.SizedBytes(path) || !in.Varint(device) || !in.Varint(inode) || !in.Count(size) ||
        !in.Varint(seconds) || !in.Count(nanoseconds) || !in.Byte(encoding) || !in.Byte(mark) ||
        !in.Byte(lineBreak))
        return false;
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
    RecordedEdit& e = edit ? *edit : scratch;
    switch (operation) {
    case InsertOp:
        e.What = RecordedEdit::Insert;
        return in.Count(e.Position) && in.Text(edit ? &e.Text : nullptr);
    case RemoveOp:
        e.What = RecordedEdit::Remove;
        return in.Count(e.Position) && in.Count(e.Length);
    case ReplaceEachOp: {
        e.What = RecordedEdit::ReplaceEach;
        qint64 count = 0;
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
            if (step > Most - position || gap > Most - position - step)
                return false;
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
            edits.clear();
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
    if (document) {
        contents.HasDocument = true;
        contents.Document = std::move(*document);
    }
    contents.LastChangeMilliseconds = lastChange;
    if (fileBytes)
        contents.FileBytes = std::move(fileBytes);
    if (snapshot) {
        contents.Snapshot = std::move(snapshot);
        contents.Edits.clear();
    }
    for (RecordedEdit& edit : edits)
        contents.Edits.push_back(std::move(edit));
    return true;
}

quint32 FrameCrc(const char* lengthBytes, QByteArrayView payload) {
    return Crc32(payload, Crc32(QByteArrayView(lengthBytes, 4)));
}

} // namespace

BatchEncoder::BatchEncoder(qint64 lastChangeMilliseconds) {
    PutVarint(payload, ZigZag(lastChangeMilliseconds));
}

void BatchEncoder::Document(const RecordedDocument& d) {
    payload.append(char(DocumentOp));
    PutVarint(payload, d.Id);
    PutVarint(payload, d.Generation);
    const bool fromFile = d.StartsFromFile && d.Identity;
    payload.append(char((d.HasFileName ? 1 : 0) | (fromFile ? 2 : 0) | (d.Identity ? 4 : 0)));
    PutText(payload, d.Title);
    PutBytes(payload, d.Path);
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
    PutText(payload, text);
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
    case RecordedEdit::ReplaceEach: {
        payload.append(char(ReplaceEachOp));
        PutVarint(payload, quint64(edit.Length));
        PutText(payload, edit.Text);
        PutVarint(payload, quint64(edit.Positions.size()));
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
    PutText(payload, text);
}

QByteArray BatchEncoder::Frame() const {
    return FramePayload(payload);
}

QByteArray FramePayload(QByteArrayView payload) {
    QByteArray frame(FrameHeaderSize, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(payload.size()), frame.data());
    qToLittleEndian<quint32>(FrameCrc(frame.constData(), payload), frame.data() + 4);
    frame += payload;
    return frame;
}

QByteArray RecordHeader() {
    return QByteArray(Magic, MagicSize);
}

RecordContents ParseRecord(QByteArrayView bytes, ReadDepth depth) {
    RecordContents contents;
    if (bytes.size() < MagicSize || bytes.first(MagicSize) != QByteArrayView(Magic, MagicSize)) {
        contents.LostBytes = bytes.size();
        return contents;
    }
    qsizetype at = MagicSize;
    while (bytes.size() - at >= FrameHeaderSize) {
        const quint32 length = qFromLittleEndian<quint32>(bytes.data() + at);
        const quint32 crc = qFromLittleEndian<quint32>(bytes.data() + at + 4);
        if (length > quint64(bytes.size() - at - FrameHeaderSize))
            break;
        const QByteArrayView payload = bytes.sliced(at + FrameHeaderSize, length);
        if (FrameCrc(bytes.data() + at, payload) != crc || !ReadBatch(payload, contents, depth))
            break;
        at += FrameHeaderSize + length;
    }
    contents.WholeBytes = at;
    contents.LostBytes = bytes.size() - at;
    return contents;
}

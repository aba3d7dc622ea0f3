#include "files/DocumentFormat.h"

#include "files/Utf16WithoutMark.h"
#include "text/TextBuffer.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

namespace {

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray Utf16LEBom = QByteArrayLiteral("\xFF\xFE");
const QByteArray Utf16BEBom = QByteArrayLiteral("\xFE\xFF");

// Decoding is stateless, so that a sequence cut short at the end of the file counts as an
// error. Encoding keeps its state: only then does it count characters it cannot hold. The byte
// order mark is handled here, so a second one stays a character.
constexpr auto DecoderFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
constexpr auto EncoderFlags = QStringConverter::Flag::ConvertInitialBom;

// The name Qt knows each encoding by: its own converters, and ICU's for windows-1252.
const char* ConverterName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::Utf16LE:
        return "UTF-16LE";
    case TextEncoding::Utf16BE:
        return "UTF-16BE";
    case TextEncoding::Windows1252:
        return "windows-1252";
    case TextEncoding::Latin1:
        break;
    }
    return "ISO-8859-1";
}

QStringDecoder DecoderFor(TextEncoding encoding) {
    return QStringDecoder(ConverterName(encoding), DecoderFlags);
}

QStringEncoder EncoderFor(TextEncoding encoding) {
    return QStringEncoder(ConverterName(encoding), EncoderFlags);
}

QByteArray ByteOrderMarkOf(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return Utf8Bom;
    case TextEncoding::Utf16LE:
        return Utf16LEBom;
    case TextEncoding::Utf16BE:
        return Utf16BEBom;
    default:
        return QByteArray();
    }
}

std::optional<QByteArray> EncodeExactly(const QString& text, TextEncoding encoding,
                                        bool byteOrderMark = false) {
    QStringEncoder encoder = EncoderFor(encoding);
    if (!encoder.isValid())
        return std::nullopt;
    const QByteArray mark = byteOrderMark ? ByteOrderMarkOf(encoding) : QByteArray();
    // Encoded straight behind the mark, so that a large text is not copied once more.
    QByteArray bytes(mark.size() + encoder.requiredSpace(text.size()), Qt::Uninitialized);
    std::copy(mark.begin(), mark.end(), bytes.begin());
    const char* end = encoder.appendToBuffer(bytes.data() + mark.size(), text);
    if (encoder.hasError())
        return std::nullopt;
    bytes.truncate(end - bytes.constData());
    return bytes;
}

// The text, when the bytes decode without error and encode back to the very same bytes.
std::optional<QString> DecodeExactly(QByteArrayView bytes, TextEncoding encoding) {
    QStringDecoder decoder = DecoderFor(encoding);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    // Valid UTF-8 always encodes back to itself; the others are checked.
    if (encoding == TextEncoding::Utf8)
        return text;
    const std::optional<QByteArray> back = EncodeExactly(text, encoding);
    if (!back || QByteArrayView(*back) != bytes)
        return std::nullopt;
    return text;
}

struct Candidate {
    TextEncoding Encoding;
    bool ByteOrderMark;
};

// Turns every line break (CR LF, LF, CR, U+2029) into '\n' in one pass, in place, and notes
// the kind of the first one in `first` unless it knows one already.
void NormaliseLineBreaks(QString& text, std::optional<LineBreak>& first) {
    const auto seen = [&first](LineBreak kind) {
        if (!first)
            first = kind;
    };
    char16_t* chars = reinterpret_cast<char16_t*>(text.data());
    const qsizetype size = text.size();
    qsizetype out = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        if ((c > u'\r' && c < 0x2029) || c > 0x2029) {
            chars[out++] = c;
        } else if (c == u'\r') {
            if (i + 1 < size && chars[i + 1] == u'\n') {
                ++i;
                seen(LineBreak::CrLf);
            } else {
                seen(LineBreak::Cr);
            }
            chars[out++] = u'\n';
        } else if (c == u'\n') {
            seen(LineBreak::Lf);
            chars[out++] = c;
        } else if (c == 0x2029) {
            seen(LineBreak::ParagraphSeparator);
            chars[out++] = u'\n';
        } else {
            chars[out++] = c;
        }
    }
    text.truncate(out);
}

// As above for a whole text: the kind of its first line break, CR LF when it has none.
LineBreak NormaliseLineBreaks(QString& text) {
    std::optional<LineBreak> first;
    NormaliseLineBreaks(text, first);
    return first.value_or(LineBreak::CrLf);
}

QString BreakText(LineBreak kind) {
    switch (kind) {
    case LineBreak::CrLf:
        return QStringLiteral("\r\n");
    case LineBreak::Lf:
        return QStringLiteral("\n");
    case LineBreak::Cr:
        return QStringLiteral("\r");
    case LineBreak::ParagraphSeparator:
        break;
    }
    return QString(QChar::ParagraphSeparator);
}

bool IsLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator;
}

bool IsUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
}

bool IsSingleByte(TextEncoding encoding) {
    return encoding == TextEncoding::Windows1252 || encoding == TextEncoding::Latin1;
}

// Finds the line breaks of a text, '\n' or U+2029, with Qt's fast search.
class LineBreakFinder {
public:
    explicit LineBreakFinder(QStringView text)
        : text(text), newline(text.indexOf(QLatin1Char('\n'))),
          separator(text.indexOf(QChar::ParagraphSeparator)) {}
    // The position of the next line break at or after from, or -1.
    qsizetype Next(qsizetype from) {
        if (newline >= 0 && newline < from)
            newline = text.indexOf(QLatin1Char('\n'), from);
        if (separator >= 0 && separator < from)
            separator = text.indexOf(QChar::ParagraphSeparator, from);
        if (newline < 0 || separator < 0)
            return qMax(newline, separator);
        return qMin(newline, separator);
    }

private:
    QStringView text;
    qsizetype newline;
    qsizetype separator;
};

// How a text is written: the format, and whether a final line break is added.
struct Writing {
    DocumentFormat Format;
    bool FinalBreak = true;
};

enum class Written { Whole, Unholdable, Stopped };

// Encodes a text line by line into one buffer, used again for every piece, and hands the bytes
// to sink in pieces of about a megabyte: a large text is never copied whole once more, and the
// buffer stays in the processor's cache. In UTF-16 a lone surrogate half is written as it is, as
// Qt reads it back; elsewhere it becomes U+FFFD where it stands.
class PieceEncoder {
public:
    PieceEncoder(const DocumentFormat& format, QByteArray breakBytes, qsizetype textSize,
                 const std::function<bool(QByteArrayView)>& bytesSink)
        : encoder(EncoderFor(format.Encoding)), lineBreak(std::move(breakBytes)), sink(bytesSink),
          // UTF-8 holds everything: its only errors are the halves it replaces.
          countsErrors(format.Encoding != TextEncoding::Utf8),
          replacesHalves(!IsUtf16(format.Encoding)) {
        if (!encoder.isValid())
            return;
        // A short text needs no more than its every character doubled, as a break may be
        // CR LF.
        const qsizetype bufferBytes =
            qMin(PieceBytes + encoder.requiredSpace(SliceChars) + lineBreak.size(),
                 encoder.requiredSpace(2 * textSize + lineBreak.size()));
        const QByteArray mark = ByteOrderMarkOf(format.Encoding);
        buffer = QByteArray(bufferBytes + mark.size(), Qt::Uninitialized);
        begin = buffer.data();
        out = format.ByteOrderMark ? std::copy(mark.begin(), mark.end(), begin) : begin;
    }

    bool CanEncode() const { return encoder.isValid(); }

    // One line, with the format's line break after it when withBreak. False once the writing
    // stopped, for the reason Stop gives.
    bool Append(QStringView line, bool withBreak) {
        while (line.size() > SliceChars) {
            // A pair is never cut in two.
            qsizetype size = SliceChars;
            if (line[size - 1].isHighSurrogate() && line[size].isLowSurrogate())
                --size;
            Encode(line.first(size));
            line = line.sliced(size);
            if (!HandOn(false))
                return false;
        }
        Encode(line);
        if (withBreak)
            out = std::copy(lineBreak.begin(), lineBreak.end(), out);
        return HandOn(false);
    }
    // Hands on the bytes still held; false when the writing stopped.
    bool Finish() { return HandOn(true); }
    Written Stop() const { return *stop; }

private:
    static constexpr qsizetype PieceBytes = 1 << 20;
    static constexpr qsizetype SliceChars = 1 << 16;

    static bool EndsInLoneHalf(QStringView slice) {
        const qsizetype size = slice.size();
        return size > 0 && slice[size - 1].isSurrogate() &&
               !(slice[size - 1].isLowSurrogate() && size > 1 && slice[size - 2].isHighSurrogate());
    }

    // The encoder replaces a lone half inside what it is given, but keeps one at the end for
    // the next call, where it would join a half beyond a break or be lost. So each call ends
    // with a whole character, the encoder holds nothing between calls, and a break can be
    // copied in as bytes.
    void Encode(QStringView slice) {
        if (replacesHalves && EndsInLoneHalf(slice)) {
            const QChar replacement = QChar::ReplacementCharacter;
            out = encoder.appendToBuffer(out, slice.chopped(1));
            out = encoder.appendToBuffer(out, QStringView(&replacement, 1));
        } else {
            out = encoder.appendToBuffer(out, slice);
        }
    }

    bool HandOn(bool last) {
        if (out - begin < PieceBytes && !last)
            return true;
        if (countsErrors && encoder.hasError())
            stop = Written::Unholdable;
        else if (out != begin && !sink(QByteArrayView(begin, out - begin)))
            stop = Written::Stopped;
        out = begin;
        return !stop;
    }

    // Made in place and never moved: a moved encoder of a named encoding, such as
    // Windows-1252, no longer counts its errors.
    QStringEncoder encoder;
    const QByteArray lineBreak;
    const std::function<bool(QByteArrayView)>& sink;
    const bool countsErrors;
    const bool replacesHalves;
    QByteArray buffer;
    char* begin = nullptr;
    char* out = nullptr;
    std::optional<Written> stop;
};

// Whether any character of the text's first `length` passes the test, read from its pieces.
template <typename Test> bool AnyUnit(const TextBuffer& text, qsizetype length, Test test) {
    bool found = false;
    text.ForEachPiece(0, length, [&](PieceView piece) {
        if (found)
            return;
        if (piece.IsLatin1()) {
            const uchar* bytes = reinterpret_cast<const uchar*>(piece.Latin1().data());
            found = std::any_of(bytes, bytes + piece.size(), test);
        } else {
            const char16_t* units = piece.Utf16().utf16();
            found = std::any_of(units, units + piece.size(), test);
        }
    });
    return found;
}

template <typename Test> bool AnyUnit(const TextBuffer& text, Test test) {
    return AnyUnit(text, text.Length(), test);
}

// The line breaks of the text, '\n' and U+2029.
qsizetype BreakCount(const TextBuffer& text) {
    qsizetype separators = 0;
    text.ForEachPiece(0, text.Length(), [&](PieceView piece) {
        if (!piece.IsLatin1())
            separators += piece.Utf16().count(QChar::ParagraphSeparator);
    });
    return text.LineCount() - 1 + separators;
}

// Writes the text's first `length` characters as the writing says, piece by piece, handing the
// bytes to sink in pieces (PieceEncoder); sink returns false to stop.
Written Write(const TextBuffer& text, qsizetype length, const Writing& writing,
              const std::function<bool(QByteArrayView)>& sink,
              const ProgressReport& progress = {}) {
    const DocumentFormat& format = writing.Format;
    std::optional<QByteArray> lineBreak = EncodeExactly(BreakText(format.Break), format.Encoding);
    if (!lineBreak)
        return Written::Unholdable;
    PieceEncoder pieces(format, std::move(*lineBreak), length, sink);
    if (!pieces.CanEncode())
        return Written::Unholdable;
    bool going = true;
    // A pair that a piece's end cuts in two is encoded whole, as the characters it is.
    std::optional<QChar> held;
    qsizetype done = 0;
    text.ForEachPiece(0, length, [&](QStringView piece) {
        if (!going || piece.isEmpty())
            return;
        done += piece.size();
        if (progress)
            progress(done, length);
        if (held) {
            const QChar pair[2] = {*held, piece.front()};
            const bool joined = piece.front().isLowSurrogate();
            going = pieces.Append(QStringView(pair, joined ? 2 : 1), false);
            if (joined)
                piece = piece.sliced(1);
            held.reset();
        }
        LineBreakFinder breaks(piece);
        qsizetype from = 0;
        for (qsizetype at = breaks.Next(0); going && at >= 0; at = breaks.Next(from)) {
            going = pieces.Append(piece.sliced(from, at - from), true);
            from = at + 1;
        }
        QStringView rest = piece.sliced(from);
        if (!rest.isEmpty() && rest.back().isHighSurrogate()) {
            held = rest.back();
            rest.chop(1);
        }
        if (going)
            going = pieces.Append(rest, false);
    });
    if (going && held)
        going = pieces.Append(QStringView(&*held, 1), false);
    if (!going || !pieces.Append(QStringView(), writing.FinalBreak) || !pieces.Finish())
        return pieces.Stop();
    return Written::Whole;
}

// The first bytes of the text as written, as many as decide whether a file is UTF-16.
QByteArray HeadOf(const TextBuffer& text, const Writing& writing) {
    qsizetype size = qMin(text.Length(), Utf16SampleBytes);
    if (size < text.Length() && text.At(size - 1).isHighSurrogate() &&
        text.At(size).isLowSurrogate())
        ++size;
    QByteArray head;
    Write(text, size, {writing.Format, writing.FinalBreak && size == text.Length()},
          [&head](QByteArrayView piece) {
              head.append(piece);
              return true;
          });
    return head.first(qMin(head.size(), Utf16SampleBytes));
}

// Follows bytes, in pieces, as DecodeDocument's UTF-8 reading would: the rules of Unicode's
// table of well-formed sequences. Qt has no public check that runs
// over pieces without decoding them.
class Utf8Check {
public:
    // False once the bytes so far cannot be the start of such UTF-8.
    bool Take(QByteArrayView bytes) {
        for (const char ch : bytes) {
            const quint8 b = quint8(ch);
            if (needed > 0) {
                if (b < lower || b > upper)
                    return valid = false;
                lower = 0x80;
                upper = 0xBF;
                --needed;
            } else if (b >= 0x80) {
                beyondAscii = true;
                if (b >= 0xC2 && b <= 0xDF) {
                    needed = 1;
                } else if (b >= 0xE0 && b <= 0xEF) {
                    needed = 2;
                    lower = b == 0xE0 ? 0xA0 : 0x80;
                    upper = b == 0xED ? 0x9F : 0xBF;
                } else if (b >= 0xF0 && b <= 0xF4) {
                    needed = 3;
                    lower = b == 0xF0 ? 0x90 : 0x80;
                    upper = b == 0xF4 ? 0x8F : 0xBF;
                } else {
                    return valid = false;
                }
            }
        }
        return true;
    }
    // Whether all the bytes read as such UTF-8, holding more than ASCII.
    bool Utf8BeyondAscii() const { return valid && needed == 0 && beyondAscii; }

private:
    bool valid = true;
    bool beyondAscii = false;
    int needed = 0;
    quint8 lower = 0x80;
    quint8 upper = 0xBF;
};

bool IsAscii(const TextBuffer& text) {
    return !AnyUnit(text, [](char16_t c) { return c >= 0x80; });
}

// Whether the text written in UTF-8 holds a byte beyond ASCII.
bool WritesBeyondAscii(const TextBuffer& text, const Writing& writing) {
    if (writing.Format.Break == LineBreak::ParagraphSeparator &&
        (writing.FinalBreak || BreakCount(text) > 0))
        return true;
    return AnyUnit(text, [](char16_t c) { return c >= 0x80 && c != QChar::ParagraphSeparator; });
}

// Whether a Latin-1 text holds a character that Windows-1252, which the loader tries first,
// would read back as another.
bool Windows1252ReadsOtherwise(const TextBuffer& text) {
    QStringDecoder windows1252 = DecoderFor(TextEncoding::Windows1252);
    if (!windows1252.isValid())
        return false;
    QByteArray controls;
    for (int b = 0x80; b < 0xA0; ++b)
        controls.append(char(b));
    const QString read = windows1252(controls);
    if (read.size() != controls.size())
        return true;
    return AnyUnit(text, [&read](char16_t c) {
        return c >= 0x80 && c < 0xA0 && read[c - 0x80].unicode() != c;
    });
}

// The length in bytes of the text written one byte per character, as the single-byte encodings
// write it, and UTF-8 text that is ASCII once written.
qsizetype SingleByteSize(const TextBuffer& text, const Writing& writing) {
    const qsizetype breaks = BreakCount(text) + (writing.FinalBreak ? 1 : 0);
    return text.Length() + breaks * (BreakText(writing.Format.Break).size() - 1) +
           (writing.FinalBreak ? 1 : 0);
}

// Whether a text written in a single-byte encoding loads back as itself. The checks follow
// DecodeDocument's order of candidates; a UTF-16 reading of an even number of bytes is assumed
// to decode cleanly.
bool LoadsBackAsSingleByte(const TextBuffer& text, const Writing& writing) {
    const auto even = [&] { return SingleByteSize(text, writing) % 2 == 0; };
    // Both single-byte encodings write U+00FF and U+00FE as the bytes FF and FE.
    const QChar y(0x00FF), thorn(0x00FE);
    if (text.Length() >= 2 &&
        ((text.At(0) == y && text.At(1) == thorn) || (text.At(0) == thorn && text.At(1) == y)) &&
        even())
        return false;
    if (Utf16ByNulPattern(HeadOf(text, writing)) && even())
        return false;
    if (writing.Format.Encoding == TextEncoding::Latin1 && Windows1252ReadsOtherwise(text))
        return false;
    if (IsAscii(text))
        return true;
    Utf8Check check;
    Write(text, text.Length(), writing,
          [&check](QByteArrayView piece) { return check.Take(piece); });
    return !check.Utf8BeyondAscii();
}

// Whether a text written in UTF-8 or UTF-16 without a byte-order mark loads back as itself in
// that encoding, as DecodeDocument reads it.
bool LoadsBackWithoutMark(const TextBuffer& text, const Writing& writing) {
    const TextEncoding encoding = writing.Format.Encoding;
    const QByteArray head = HeadOf(text, writing);
    // Bytes that start as a mark does are read as one: a leading U+FEFF, in UTF-16 also U+FFFE,
    // or the three bytes of the UTF-8 mark.
    if (head.startsWith(Utf8Bom) || head.startsWith(Utf16LEBom) || head.startsWith(Utf16BEBom))
        return false;
    const std::optional<TextEncoding> utf16 = Utf16ByNulPattern(head);
    // UTF-8 beyond ASCII is never read as UTF-16, nor is an odd number of bytes.
    if (encoding == TextEncoding::Utf8)
        return !utf16 || WritesBeyondAscii(text, writing) || SingleByteSize(text, writing) % 2 != 0;
    if (utf16 != encoding)
        return false;
    Utf8Check check;
    Write(text, text.Length(), writing,
          [&check](QByteArrayView piece) { return check.Take(piece); });
    return !check.Utf8BeyondAscii();
}

bool LoadsBack(const TextBuffer& text, const Writing& writing) {
    if (IsSingleByte(writing.Format.Encoding))
        return LoadsBackAsSingleByte(text, writing);
    return writing.Format.ByteOrderMark || LoadsBackWithoutMark(text, writing);
}

// How text is written in the format so that it loads back as the same text in the same
// encoding: without the final line break where that break would spoil it, else, in UTF-8 and
// UTF-16, with a byte-order mark; nothing when a single-byte file would load as other text.
std::optional<Writing> PlanWriting(const TextBuffer& text, const DocumentFormat& format) {
    Writing writing{format, text.IsEmpty() || !IsLineBreak(text.At(text.Length() - 1))};
    if (LoadsBack(text, writing))
        return writing;
    if (writing.FinalBreak) {
        writing.FinalBreak = false;
        if (LoadsBack(text, writing))
            return writing;
        writing.FinalBreak = true;
    }
    if (IsSingleByte(format.Encoding))
        return std::nullopt;
    writing.Format.ByteOrderMark = true;
    return writing;
}

// Bytes are read as UTF-16 without a mark when they start with no mark of any kind, fit
// Utf16ByNulPattern and are not UTF-8 beyond ASCII, which real UTF-8 text is and UTF-16 text
// almost never is; the caller still decodes them whole.
std::optional<TextEncoding> Utf16WithoutMark(QByteArrayView bytes) {
    if (bytes.startsWith(Utf8Bom))
        return std::nullopt;
    const std::optional<TextEncoding> utf16 = Utf16ByNulPattern(bytes);
    if (!utf16)
        return std::nullopt;
    Utf8Check check;
    check.Take(bytes);
    if (check.Utf8BeyondAscii())
        return std::nullopt;
    return utf16;
}

} // namespace

DecodedDocument DecodeDocument(const QByteArray& bytes) {
    QList<Candidate> candidates;
    if (bytes.startsWith(Utf16LEBom))
        candidates.append({TextEncoding::Utf16LE, true});
    else if (bytes.startsWith(Utf16BEBom))
        candidates.append({TextEncoding::Utf16BE, true});
    else if (const std::optional<TextEncoding> utf16 = Utf16WithoutMark(bytes))
        candidates.append({*utf16, false});
    candidates.append({TextEncoding::Utf8, bytes.startsWith(Utf8Bom)});
    candidates.append({TextEncoding::Windows1252, false});

    for (const Candidate& candidate : candidates) {
        const QByteArrayView body = QByteArrayView(bytes).sliced(
            candidate.ByteOrderMark ? ByteOrderMarkOf(candidate.Encoding).size() : 0);
        std::optional<QString> text = DecodeExactly(body, candidate.Encoding);
        if (!text)
            continue;
        const LineBreak lineBreak = NormaliseLineBreaks(*text);
        return {std::move(*text), {candidate.Encoding, candidate.ByteOrderMark, lineBreak}};
    }
    QString text = QString::fromLatin1(bytes);
    const LineBreak lineBreak = NormaliseLineBreaks(text);
    return {std::move(text), {TextEncoding::Latin1, false, lineBreak}};
}

std::optional<DocumentFormat>
EncodeDocumentPieces(const QString& text, const DocumentFormat& format,
                     const std::function<void(QByteArrayView)>& sink) {
    return EncodeDocumentPieces(TextBuffer(text), format, sink);
}

std::optional<DocumentFormat> EncodeDocumentPieces(const TextBuffer& text,
                                                   const DocumentFormat& format,
                                                   const std::function<void(QByteArrayView)>& sink,
                                                   const ProgressReport& progress) {
    if (!EncodeExactly(BreakText(format.Break), format.Encoding))
        return std::nullopt;
    const std::optional<Writing> writing = PlanWriting(text, format);
    if (!writing)
        return std::nullopt;
    const auto write = [&sink](QByteArrayView piece) {
        sink(piece);
        return true;
    };
    const Written written = Write(text, text.Length(), *writing, write, progress);
    if (written != Written::Whole)
        return std::nullopt;
    return writing->Format;
}

namespace {

// How many of the bytes make whole characters, leaving out a sequence the end cuts short; a
// later block may complete it.
qsizetype WholeCharacters(QByteArrayView bytes, TextEncoding encoding) {
    const qsizetype size = bytes.size();
    if (encoding == TextEncoding::Utf8) {
        for (qsizetype at = size - 1; at >= 0 && at >= size - 4; --at) {
            const quint8 b = quint8(bytes[at]);
            if ((b & 0xC0) == 0x80)
                continue;
            const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            return size - at < length ? at : size;
        }
        return size;
    }
    // UTF-16 takes the halves of a pair one by one, as it takes a lone half.
    return IsUtf16(encoding) ? size - size % 2 : size;
}

// Whether every byte is below 0x80: ASCII, which UTF-8 and Windows-1252 read as Latin-1.
bool IsAsciiBytes(QByteArrayView bytes) {
    const char* at = bytes.data();
    const char* end = at + bytes.size();
    for (; end - at >= 8; at += 8) {
        quint64 word;
        std::memcpy(&word, at, 8);
        if (word & 0x8080808080808080u)
            return false;
    }
    return std::all_of(at, end, [](char c) { return quint8(c) < 0x80; });
}

// Whether a byte lies in 0x80..0x9F, where Windows-1252 differs from Latin-1.
bool HoldsWindows1252Only(QByteArrayView bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return (quint8(c) & 0xE0) == 0x80; });
}

// Whether bytes in the encoding are their own Latin-1 characters, one byte each.
bool ReadsAsLatin1(QByteArrayView bytes, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Latin1:
        return true;
    case TextEncoding::Windows1252:
        return IsAsciiBytes(bytes) || !HoldsWindows1252Only(bytes);
    case TextEncoding::Utf8:
        return IsAsciiBytes(bytes);
    default:
        return false;
    }
}

// NormaliseLineBreaks for Latin-1 text kept as bytes, which holds no U+2029; from the first CR
// on, as what comes before it is already as it stays.
void NormaliseLineBreaks(QByteArray& bytes, std::optional<LineBreak>& first) {
    const qsizetype size = bytes.size();
    const char* begin = bytes.constData();
    const char* cr = static_cast<const char*>(std::memchr(begin, '\r', size_t(size)));
    if (!first) {
        const char* lf = static_cast<const char*>(std::memchr(begin, '\n', size_t(size)));
        if (lf && (!cr || lf < cr))
            first = LineBreak::Lf;
    }
    if (!cr)
        return;
    char* chars = bytes.data();
    qsizetype out = cr - begin;
    for (qsizetype i = out; i < size; ++i) {
        const char c = chars[i];
        if (c != '\r') {
            chars[out++] = c;
            continue;
        }
        const bool pair = i + 1 < size && chars[i + 1] == '\n';
        if (!first)
            first = pair ? LineBreak::CrLf : LineBreak::Cr;
        i += pair ? 1 : 0;
        chars[out++] = '\n';
    }
    bytes.truncate(out);
}

// NormaliseLineBreaks where the text holds a CR or U+2029 to turn; else only the first line
// break is noted, which can then only be a line feed.
void NormaliseLineBreaksWhereNeeded(QString& text, std::optional<LineBreak>& first) {
    if (text.contains(u'\r') || text.contains(QChar::ParagraphSeparator))
        NormaliseLineBreaks(text, first);
    else if (!first && text.contains(u'\n'))
        first = LineBreak::Lf;
}

// Decodes the blocks in one encoding as DecodeExactly and NormaliseLineBreaks do the whole,
// appending the text to the buffer piece by piece: a block that reads as Latin-1 as its own
// bytes, one byte a character, any other as UTF-16, which the buffer narrows where it can.
// Line breaks are turned only in a block that holds a CR (or a U+2029). The kind of the first
// line break, or nothing when the bytes do not decode exactly.
std::optional<LineBreak> DecodeBlocks(ByteBlocks& blocks, const Candidate& candidate,
                                      TextBuffer& into,
                                      const std::function<bool(qint64 bytesRead)>& progress) {
    QStringDecoder decoder = DecoderFor(candidate.Encoding);
    if (!decoder.isValid())
        return std::nullopt;
    blocks.Rewind();
    qsizetype mark = candidate.ByteOrderMark ? ByteOrderMarkOf(candidate.Encoding).size() : 0;
    QByteArray carried;          // the start of a character a block's end cut
    bool carriageReturn = false; // the text so far ended in a CR, held back: it may begin CR LF
    std::optional<LineBreak> first;
    const auto seen = [&first](LineBreak kind) {
        if (!first)
            first = kind;
    };
    qint64 read = 0;
    for (bool last = false; !last;) {
        const QByteArrayView block = blocks.Next();
        last = block.isEmpty();
        read += block.size();
        if (progress && !progress(read))
            throw WorkCancelled();
        QByteArray bytes = carried + block;
        const qsizetype skipped = qMin(mark, bytes.size());
        bytes.remove(0, skipped);
        mark -= skipped;
        const qsizetype whole = last ? bytes.size() : WholeCharacters(bytes, candidate.Encoding);
        carried = bytes.sliced(whole);
        bytes.truncate(whole);
        if (bytes.isEmpty() && !last)
            continue;
        const bool latin1 = ReadsAsLatin1(bytes, candidate.Encoding);
        QString text;
        if (!latin1) {
            text = decoder(bytes);
            if (decoder.hasError())
                return std::nullopt;
            if (candidate.Encoding != TextEncoding::Utf8) {
                const std::optional<QByteArray> back = EncodeExactly(text, candidate.Encoding);
                if (!back || *back != bytes)
                    return std::nullopt;
            }
            bytes = QByteArray();
        }
        const qsizetype size = latin1 ? bytes.size() : text.size();
        const QChar front = size == 0 ? QChar() : latin1 ? QChar(uchar(bytes[0])) : text[0];
        if (carriageReturn) {
            // The CR held back is a line break of its own unless this text starts with LF.
            if (front == u'\n') {
                seen(LineBreak::CrLf);
            } else {
                seen(LineBreak::Cr);
                into.Append(QLatin1StringView("\n"));
            }
        }
        const QChar back = size == 0 ? QChar() : latin1 ? QChar(uchar(bytes.back())) : text.back();
        carriageReturn = !last && back == u'\r';
        if (latin1) {
            if (carriageReturn)
                bytes.chop(1);
            NormaliseLineBreaks(bytes, first);
            if (!bytes.isEmpty())
                into.Append(bytes);
        } else {
            if (carriageReturn)
                text.chop(1);
            NormaliseLineBreaksWhereNeeded(text, first);
            if (!text.isEmpty())
                into.Append(std::move(text));
        }
    }
    return first.value_or(LineBreak::CrLf);
}

// Whether all the bytes read as UTF-8 holding more than ASCII, as Utf16WithoutMark asks.
bool Utf8BeyondAscii(ByteBlocks& blocks) {
    blocks.Rewind();
    Utf8Check check;
    for (QByteArrayView block = blocks.Next(); !block.isEmpty(); block = blocks.Next())
        if (!check.Take(block))
            return false;
    return check.Utf8BeyondAscii();
}

} // namespace

DocumentFormat DecodeDocumentInBlocks(ByteBlocks& blocks, TextBuffer& text,
                                      const std::function<void(QByteArrayView head)>& admit,
                                      const std::function<bool(qint64 bytesRead)>& progress) {
    // The first bytes choose the encodings to try, as they do for the whole file.
    blocks.Rewind();
    QByteArray head;
    for (QByteArrayView block = blocks.Next(); !block.isEmpty() && head.size() < Utf16SampleBytes;
         block = blocks.Next())
        head.append(block);
    if (admit)
        admit(head);
    QList<Candidate> candidates;
    if (head.startsWith(Utf16LEBom))
        candidates.append({TextEncoding::Utf16LE, true});
    else if (head.startsWith(Utf16BEBom))
        candidates.append({TextEncoding::Utf16BE, true});
    else if (const std::optional<TextEncoding> utf16 = Utf16ByNulPattern(head);
             utf16 && !head.startsWith(Utf8Bom) && !Utf8BeyondAscii(blocks))
        candidates.append({*utf16, false});
    candidates.append({TextEncoding::Utf8, head.startsWith(Utf8Bom)});
    candidates.append({TextEncoding::Windows1252, false});
    candidates.append({TextEncoding::Latin1, false});
    const qsizetype pieceSize = text.PieceSize();
    for (const Candidate& candidate : candidates) {
        text = TextBuffer(QString(), pieceSize);
        if (const std::optional<LineBreak> lineBreak =
                DecodeBlocks(blocks, candidate, text, progress))
            return {candidate.Encoding, candidate.ByteOrderMark, *lineBreak};
    }
    return {TextEncoding::Latin1, false, LineBreak::CrLf}; // Latin-1 reads every byte
}

DocumentFormat Utf8Like(const DocumentFormat& format) {
    return {TextEncoding::Utf8, false, format.Break};
}

#include "files/DocumentFormat.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray Utf16LEBom = QByteArrayLiteral("\xFF\xFE");
const QByteArray Utf16BEBom = QByteArrayLiteral("\xFE\xFF");
const char* const Windows1252Name = "windows-1252";

// Decoding is stateless, so that a sequence cut short at the end of the file counts as an
// error. Encoding keeps its state: only then does it count characters it cannot hold. The byte
// order mark is handled here, so a second one stays a character.
constexpr auto DecoderFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
constexpr auto EncoderFlags = QStringConverter::Flag::ConvertInitialBom;

QStringDecoder DecoderFor(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringDecoder(QStringConverter::Utf8, DecoderFlags);
    case TextEncoding::Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE, DecoderFlags);
    case TextEncoding::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE, DecoderFlags);
    case TextEncoding::Windows1252:
        return QStringDecoder(Windows1252Name, DecoderFlags);
    case TextEncoding::Latin1:
        break;
    }
    return QStringDecoder(QStringConverter::Latin1, DecoderFlags);
}

QStringEncoder EncoderFor(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringEncoder(QStringConverter::Utf8, EncoderFlags);
    case TextEncoding::Utf16LE:
        return QStringEncoder(QStringConverter::Utf16LE, EncoderFlags);
    case TextEncoding::Utf16BE:
        return QStringEncoder(QStringConverter::Utf16BE, EncoderFlags);
    case TextEncoding::Windows1252:
        return QStringEncoder(Windows1252Name, EncoderFlags);
    case TextEncoding::Latin1:
        break;
    }
    return QStringEncoder(QStringConverter::Latin1, EncoderFlags);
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

// Turns every line break (CR LF, LF, CR, U+2029) into '\n' in one pass, in place, and returns
// the kind of the first one; CR LF when there is none. Nothing when the text holds U+FDD0 or
// U+FDD1, which the text area would turn into line breaks: the text is then spoilt.
std::optional<LineBreak> NormaliseLineBreaks(QString& text) {
    std::optional<LineBreak> first;
    const auto seen = [&first](LineBreak kind) {
        if (!first)
            first = kind;
    };
    char16_t* chars = reinterpret_cast<char16_t*>(text.data());
    const qsizetype size = text.size();
    qsizetype out = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        if ((c > u'\r' && c < 0x2029) || (c > 0x2029 && c != 0xFDD0 && c != 0xFDD1)) {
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
        } else if (c == 0xFDD0 || c == 0xFDD1) {
            return std::nullopt;
        } else {
            chars[out++] = c;
        }
    }
    text.truncate(out);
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

} // namespace

DecodedDocument DecodeDocument(const QByteArray& bytes) {
    QList<Candidate> candidates;
    if (bytes.startsWith(Utf16LEBom))
        candidates.append({TextEncoding::Utf16LE, true});
    else if (bytes.startsWith(Utf16BEBom))
        candidates.append({TextEncoding::Utf16BE, true});
    candidates.append({TextEncoding::Utf8, bytes.startsWith(Utf8Bom)});
    candidates.append({TextEncoding::Windows1252, false});

    for (const Candidate& candidate : candidates) {
        const QByteArrayView body = QByteArrayView(bytes).sliced(
            candidate.ByteOrderMark ? ByteOrderMarkOf(candidate.Encoding).size() : 0);
        std::optional<QString> text = DecodeExactly(body, candidate.Encoding);
        if (!text)
            continue;
        if (const std::optional<LineBreak> lineBreak = NormaliseLineBreaks(*text))
            return {std::move(*text), {candidate.Encoding, candidate.ByteOrderMark, *lineBreak}};
    }
    QString text = QString::fromLatin1(bytes);
    const LineBreak lineBreak = NormaliseLineBreaks(text).value_or(LineBreak::CrLf);
    return {std::move(text), {TextEncoding::Latin1, false, lineBreak}};
}

std::optional<DocumentFormat>
EncodeDocumentPieces(const QString& text, const DocumentFormat& format,
                     const std::function<void(QByteArrayView)>& sink) {
    QStringEncoder encoder = EncoderFor(format.Encoding);
    const std::optional<QByteArray> lineBreak =
        EncodeExactly(BreakText(format.Break), format.Encoding);
    if (!encoder.isValid() || !lineBreak)
        return std::nullopt;
    // One buffer, used again for every piece: a large text is never copied whole once more,
    // and the buffer stays in the processor's cache.
    constexpr qsizetype PieceBytes = 1 << 20;
    constexpr qsizetype SliceChars = 1 << 16;
    QByteArray buffer(PieceBytes + encoder.requiredSpace(SliceChars) + lineBreak->size(),
                      Qt::Uninitialized);
    char* const begin = buffer.data();
    char* out = begin;
    if (format.ByteOrderMark) {
        const QByteArray mark = ByteOrderMarkOf(format.Encoding);
        out = std::copy(mark.begin(), mark.end(), out);
    }
    const auto handOnWhenFull = [&] {
        if (out - begin >= PieceBytes) {
            sink(QByteArrayView(begin, out - begin));
            out = begin;
        }
    };
    const auto append = [&](QStringView line, bool withBreak) {
        for (; line.size() > SliceChars; line = line.sliced(SliceChars)) {
            out = encoder.appendToBuffer(out, line.first(SliceChars));
            handOnWhenFull();
        }
        out = encoder.appendToBuffer(out, line);
        if (withBreak)
            out = std::copy(lineBreak->begin(), lineBreak->end(), out);
        handOnWhenFull();
    };
    const QStringView all(text);
    LineBreakFinder breaks(all);
    qsizetype from = 0;
    for (qsizetype at = breaks.Next(0); at >= 0; at = breaks.Next(from)) {
        append(all.sliced(from, at - from), true);
        from = at + 1;
    }
    // The final line break, unless the text ends with one.
    append(all.sliced(from), from < text.size() || text.isEmpty());
    // UTF-8 writes U+FFFD for a lone surrogate, the one thing it cannot hold in any form.
    if (encoder.hasError() && format.Encoding != TextEncoding::Utf8)
        return std::nullopt;
    if (out != begin)
        sink(QByteArrayView(begin, out - begin));
    return format;
}

EncodedDocument EncodeDocument(const QString& text, const DocumentFormat& format) {
    EncodedDocument encoded;
    const auto collect = [&encoded](QByteArrayView piece) { encoded.Bytes.append(piece); };
    if (const std::optional<DocumentFormat> written = EncodeDocumentPieces(text, format, collect)) {
        encoded.Format = *written;
        return encoded;
    }
    encoded.Bytes.clear();
    encoded.Format = *EncodeDocumentPieces(text, Utf8Like(format), collect);
    return encoded;
}

DocumentFormat Utf8Like(const DocumentFormat& format) {
    return {TextEncoding::Utf8, false, format.Break};
}

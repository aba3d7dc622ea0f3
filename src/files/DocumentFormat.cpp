#include "files/DocumentFormat.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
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
    const std::optional<QByteArray> back = EncodeExactly(text, encoding);
    if (!back || QByteArrayView(*back) != bytes)
        return std::nullopt;
    return text;
}

// The text area turns these two characters into line breaks, so they would not survive.
bool HoldsFrameMarks(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1)
            return true;
    return false;
}

struct Candidate {
    TextEncoding Encoding;
    bool ByteOrderMark;
};

// Turns every line break (CR LF, LF, CR, U+2029) into '\n' in one pass, in place, and returns
// the kind of the first one.
LineBreak NormaliseLineBreaks(QString& text) {
    std::optional<LineBreak> first;
    const auto seen = [&first](LineBreak kind) {
        if (!first)
            first = kind;
    };
    QChar* chars = text.data();
    const qsizetype size = text.size();
    qsizetype out = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        if (c == u'\r') {
            if (i + 1 < size && chars[i + 1].unicode() == u'\n') {
                ++i;
                seen(LineBreak::CrLf);
            } else {
                seen(LineBreak::Cr);
            }
            chars[out++] = QLatin1Char('\n');
        } else if (c == u'\n') {
            seen(LineBreak::Lf);
            chars[out++] = chars[i];
        } else if (c == QChar::ParagraphSeparator) {
            seen(LineBreak::ParagraphSeparator);
            chars[out++] = QLatin1Char('\n');
        } else if (out != i) {
            chars[out++] = chars[i];
        } else {
            ++out;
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

// The text as it goes to disk: the format's line breaks, and one at the end.
QString WithLineBreaks(const QString& text, LineBreak kind) {
    const bool endsWithBreak = text.endsWith(QLatin1Char('\n'));
    if (kind == LineBreak::Lf)
        return endsWithBreak ? text : text + QLatin1Char('\n');
    const QString lineBreak = BreakText(kind);
    const qsizetype breaks = text.count(QLatin1Char('\n')) + (endsWithBreak ? 0 : 1);
    QString disk;
    disk.reserve(text.size() + breaks * (lineBreak.size() - 1));
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0;
         at = text.indexOf(QLatin1Char('\n'), from)) {
        disk.append(QStringView(text).sliced(from, at - from));
        disk.append(lineBreak);
        from = at + 1;
    }
    disk.append(QStringView(text).sliced(from));
    if (!endsWithBreak)
        disk.append(lineBreak);
    return disk;
}

} // namespace

DecodedDocument DecodeDocument(const QByteArray& bytes) {
    QList<Candidate> candidates;
    if (bytes.startsWith(Utf16LEBom))
        candidates.append({TextEncoding::Utf16LE, true});
    else if (bytes.startsWith(Utf16BEBom))
        candidates.append({TextEncoding::Utf16BE, true});
    candidates.append({TextEncoding::Utf8, bytes.startsWith(Utf8Bom)});
    candidates.append({TextEncoding::Windows1252, false});

    DecodedDocument document;
    document.Format.Encoding = TextEncoding::Latin1;
    for (const Candidate& candidate : candidates) {
        const QByteArrayView body = QByteArrayView(bytes).sliced(
            candidate.ByteOrderMark ? ByteOrderMarkOf(candidate.Encoding).size() : 0);
        std::optional<QString> text = DecodeExactly(body, candidate.Encoding);
        if (text && !HoldsFrameMarks(*text)) {
            document.Text = std::move(*text);
            document.Format.Encoding = candidate.Encoding;
            document.Format.ByteOrderMark = candidate.ByteOrderMark;
            break;
        }
    }
    if (document.Format.Encoding == TextEncoding::Latin1)
        document.Text = QString::fromLatin1(bytes);
    document.Format.Break = NormaliseLineBreaks(document.Text);
    return document;
}

EncodedDocument EncodeDocument(const QString& text, const DocumentFormat& format) {
    const QString disk = WithLineBreaks(text, format.Break);
    EncodedDocument encoded{QByteArray(), format};
    if (std::optional<QByteArray> bytes =
            EncodeExactly(disk, format.Encoding, format.ByteOrderMark)) {
        encoded.Bytes = std::move(*bytes);
    } else {
        encoded.Format.Encoding = TextEncoding::Utf8;
        encoded.Format.ByteOrderMark = false;
        encoded.Bytes = disk.toUtf8();
    }
    return encoded;
}

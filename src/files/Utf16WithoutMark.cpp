/*
 * Guesses whether unmarked bytes are UTF-16, and in which byte order. NUL bytes are counted at
 * even and odd offsets, and the order they point to is accepted only if the sample, decoded that
 * way, holds nothing but plausible text.
 */
#include "files/Utf16WithoutMark.h"

#include <QChar>

namespace {

bool IsTextCharacter(char32_t c) {
    if (c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r')
        return true;
    const QChar::Category category = QChar::category(c);
    // Characters beyond the BMP are left unjudged: Qt's tables may predate a recent emoji.
    return category != QChar::Other_Control && category != QChar::Other_Surrogate &&
           (category != QChar::Other_NotAssigned || c > 0xFFFF);
}

bool ReadsAsText(QByteArrayView sample, int highOffset) {
    const auto unit = [&](qsizetype pair) -> char16_t {
        // Without the quint8 casts a byte from 0x80 up could be sign-extended and spoil the other
        // half.
        return char16_t(quint8(sample[2 * pair + highOffset]) << 8 |
                        quint8(sample[2 * pair + 1 - highOffset]));
    };
    const qsizetype pairs = sample.size() / 2;
    for (qsizetype i = 0; i < pairs; ++i) {
        const char16_t u = unit(i);
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 == pairs)
                break;
            const char16_t next = unit(i + 1);
            if (!QChar::isLowSurrogate(next))
                return false;
            // For example, D83D followed by DE00 is judged as the single character U+1F600. A low
            // half with no high half before it goes to the branch below, where its surrogate
            // category fails it.
            if (!IsTextCharacter(QChar::surrogateToUcs4(u, next)))
                return false;
            ++i;
        } else if (!IsTextCharacter(u)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<TextEncoding> Utf16ByNulPattern(QByteArrayView bytes) {
    // Rounded down to an even size, so that sample[i + 1] stays in range: 7 bytes give a sample of
    // 6.
    const QByteArrayView sample = bytes.first(qMin(bytes.size(), Utf16SampleBytes) & ~1);
    qsizetype nulsAtEven = 0;
    qsizetype nulsAtOdd = 0;
    for (qsizetype i = 0; i < sample.size(); i += 2) {
        nulsAtEven += sample[i] == '\0';
        nulsAtOdd += sample[i + 1] == '\0';
    }
    const qsizetype pairs = sample.size() / 2;
    // With 60 pairs, 32 high NULs pass (64 >= 60) and allow 2 low ones. Both orders can't fit at
    // once.
    const auto fits = [pairs](qsizetype high, qsizetype low) {
        return high >= 2 && high * 2 >= pairs && low * 16 <= high;
    };
    if (fits(nulsAtOdd, nulsAtEven) && ReadsAsText(sample, 1))
        return TextEncoding::Utf16LE;
    if (fits(nulsAtEven, nulsAtOdd) && ReadsAsText(sample, 0))
        return TextEncoding::Utf16BE;
    return std::nullopt;
}

#include "text/LineBreaks.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

qsizetype CountLineBreaks(QStringView text) {
    const char16_t* at = text.utf16();
    const char16_t* end = at + text.size();
    qsizetype count = 0;
#ifdef __SSE2__
    // Eight characters at a time: counting is what loading and every edited piece pay for.
    const __m128i breaks = _mm_set1_epi16(short(u'\n'));
    for (; end - at >= 8; at += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        count += __builtin_popcount(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chars, breaks))));
    }
    count /= 2; // each character is two bits of the mask
#endif
    for (; at != end; ++at)
        count += *at == u'\n';
    return count;
}

qsizetype IndexOfLineBreak(QStringView text, qsizetype nth) {
    const char16_t* begin = text.utf16();
    const char16_t* at = begin;
#ifdef __SSE2__
    const char16_t* end = begin + text.size();
    const __m128i breaks = _mm_set1_epi16(short(u'\n'));
    for (; end - at >= 8; at += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chars, breaks)));
        const qsizetype found = __builtin_popcount(mask) / 2;
        if (found < nth) {
            nth -= found;
            continue;
        }
        while (--nth > 0)
            mask &= ~(3u << __builtin_ctz(mask));
        return at - begin + __builtin_ctz(mask) / 2;
    }
#endif
    for (;; ++at)
        if (*at == u'\n' && --nth == 0)
            return at - begin;
}

QString WithLineFeeds(QString text) {
    // Most texts have none of them: look before detaching a shared copy.
    if (!text.contains(u'\r') && !text.contains(QChar::ParagraphSeparator))
        return text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

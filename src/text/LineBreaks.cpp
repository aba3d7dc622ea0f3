/*
 * Counts '\n' in UTF-16 and Latin-1 text, finds the nth one, and turns other kinds of break into
 * '\n'. Each scan takes whole SSE2 blocks first and leaves the remaining characters to a plain
 * loop, which does all of the work in a build without SSE2. Both paths must give the same result.
 */
#include "text/LineBreaks.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

qsizetype CountLineBreaks(QStringView text) {
    const char16_t* at = text.utf16();
    const char16_t* end = at + text.size();
    qsizetype count = 0;
#ifdef __SSE2__
    // Eight characters at a time, each lane counting its own breaks (a match is -1), summed
    // before a lane could overflow: counting is what loading and every edited piece pay for.
    const __m128i breaks = _mm_set1_epi16(short(u'\n'));
    while (end - at >= 8) {
        __m128i lanes = _mm_setzero_si128();
        // A lane grows by at most one a round, so 32767 rounds just fit the signed 16 bits that
        // the madd below reads; one more could turn a full lane negative.
        for (int round = 0; round < 32767 && end - at >= 8; ++round, at += 8) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(chars, breaks));
        }
        // Pairs of lanes to 32 bits, then the four sums.
        const __m128i pairs = _mm_madd_epi16(lanes, _mm_set1_epi16(1));
        // The aligned store below needs a 16-byte boundary.
        alignas(16) qint32 sums[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(sums), pairs);
        count += qsizetype(sums[0]) + sums[1] + sums[2] + sums[3];
    }
#endif
    for (; at != end; ++at)
        count += *at == u'\n';
    return count;
}

qsizetype CountLineBreaks(QLatin1StringView text) {
    const uchar* at = reinterpret_cast<const uchar*>(text.data());
    const uchar* end = at + text.size();
    qsizetype count = 0;
#ifdef __SSE2__
    // Sixteen characters at a time, in byte lanes summed before one could overflow.
    const __m128i breaks = _mm_set1_epi8(char('\n'));
    while (end - at >= 16) {
        __m128i lanes = _mm_setzero_si128();
        // Byte lanes are read as unsigned when summed, so 255 rounds are the most they can hold.
        for (int round = 0; round < 255 && end - at >= 16; ++round, at += 16) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(chars, breaks));
        }
        // Differences from zero add up each half's eight bytes, at most 8 * 255 = 2040, so the low
        // 32 bits of each half carry its whole sum.
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    for (; at != end; ++at)
        count += *at == '\n';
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
        if (mask == 0)
            continue; // most blocks hold no break
        // The mask has a bit per byte, so each matching character sets two.
        const qsizetype found = __builtin_popcount(mask) / 2;
        if (found < nth) {
            nth -= found;
            continue;
        }
        // Drops the breaks before the wanted one, a bit pair each. With breaks at 2 and 5 the mask
        // is 0xC30; for nth = 2 it becomes 0xC00, whose lowest bit 10 gives index 5.
        while (--nth > 0)
            mask &= ~(3u << __builtin_ctz(mask));
        return at - begin + __builtin_ctz(mask) / 2;
    }
#endif
    // There is no end test: the loop relies on the text holding the nth break. Here nth is what
    // the blocks left to find.
    for (;; ++at)
        if (*at == u'\n' && --nth == 0)
            return at - begin;
}

qsizetype IndexOfLineBreak(QLatin1StringView text, qsizetype nth) {
    const char* begin = text.data();
    const char* at = begin;
#ifdef __SSE2__
    const char* end = begin + text.size();
    const __m128i breaks = _mm_set1_epi8(char('\n'));
    for (; end - at >= 16; at += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, breaks)));
        if (mask == 0)
            continue;
        const qsizetype found = __builtin_popcount(mask);
        if (found < nth) {
            nth -= found;
            continue;
        }
        // One bit per character here, so clearing the lowest set bit drops exactly one break.
        while (--nth > 0)
            mask &= mask - 1;
        return at - begin + __builtin_ctz(mask);
    }
#endif
    for (;; ++at)
        if (*at == '\n' && --nth == 0)
            return at - begin;
}

QString WithLineFeeds(QString text) {
    // Most texts have none of them: look before detaching a shared copy.
    if (!text.contains(u'\r') && !text.contains(QChar::ParagraphSeparator))
        return text;
    // Pairs go first: if the lone '\r' were replaced before them, "a\r\nb" would end up with two
    // breaks. Each pair shortens the text by one, so offsets into the original no longer fit.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

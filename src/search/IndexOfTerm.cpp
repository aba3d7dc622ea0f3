#include "search/IndexOfTerm.h"

#include <algorithm>
#include <cstring>
#include <functional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// Boyer-Moore with its good-suffix rule: linear however repetitive the text.
qsizetype LinearIndexOf(QStringView text, QStringView term, qsizetype from) {
    const auto found = std::search(text.begin() + from, text.end(),
                                   std::boyer_moore_searcher(term.begin(), term.end()));
    return found == text.end() ? -1 : qsizetype(found - text.begin());
}
} // namespace

qsizetype IndexOfTerm(QStringView text, QStringView term, qsizetype from) {
    const qsizetype length = term.size();
    const qsizetype size = text.size();
    if (length == 0 || from < 0 || from + length > size)
        return -1;
    const char16_t* t = text.utf16();
    const char16_t* n = term.utf16();
    const auto matchesAt = [&](qsizetype at) {
        return std::memcmp(t + at, n, size_t(length) * sizeof(char16_t)) == 0;
    };
    qsizetype at = from;
#ifdef __SSE2__
    // Eight places at a time, keep those whose first and last characters match the term's,
    // then compare those whole. This runs at the speed of memory on ordinary text, several
    // times faster than a character-wise search.
    const __m128i first = _mm_set1_epi16(short(n[0]));
    const __m128i last = _mm_set1_epi16(short(n[length - 1]));
    qsizetype compared = 0;
    for (; at + length - 1 + 8 <= size; at += 8) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at + length - 1));
        unsigned candidates = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi16(starts, first), _mm_cmpeq_epi16(ends, last))));
        while (candidates != 0) {
            const int bit = __builtin_ctz(candidates);
            if (matchesAt(at + bit / 2))
                return at + bit / 2;
            compared += length;
            candidates &= ~(3u << bit); // each place is two bits of the mask
        }
        // A text that passes the filter nearly everywhere (long runs of one character) would
        // make this quadratic in the term's length.
        if (compared > 4 * (at - from) + 64 * length)
            return LinearIndexOf(text, term, at + 8);
    }
    for (; at + length <= size; ++at) // fewer than eight places are left
        if (t[at] == n[0] && matchesAt(at))
            return at;
    return -1;
#else
    Q_UNUSED(matchesAt);
    return text.indexOf(term, at);
#endif
}

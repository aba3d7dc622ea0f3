#include "search/FindRule.h"

#include <algorithm>

QString CaseFolded(QStringView text) {
    QString folded(text.size(), Qt::Uninitialized);
    std::copy_n(text.utf16(), text.size(), reinterpret_cast<char16_t*>(folded.data()));
    FoldCaseInPlace(folded);
    return folded;
}

namespace {
// Folds one character or pair at i; returns where the next begins.
qsizetype FoldAt(char16_t* chars, qsizetype i, qsizetype size) {
    const char16_t c = chars[i];
    if (c < 0x80) {
        if (c >= u'A' && c <= u'Z')
            chars[i] = char16_t(c + 32);
    } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(chars[i + 1])) {
        const char32_t code = QChar::toCaseFolded(QChar::surrogateToUcs4(c, chars[i + 1]));
        chars[i] = QChar::highSurrogate(code);
        chars[i + 1] = QChar::lowSurrogate(code);
        return i + 2;
    } else {
        chars[i] = QChar::toCaseFolded(c);
    }
    return i + 1;
}
} // namespace

void FoldCaseInPlace(QString& text) {
    // Character by character, so that a part of a text folds as it does within the whole
    // (QString::toCaseFolded rewrites unpaired surrogates, depending on what precedes them).
    // Each pair is read whole before either half is written. Runs of ASCII, the common case,
    // fold sixteen at a time without a branch, which the compiler turns into vector code.
    constexpr qsizetype Run = 16;
    char16_t* chars = reinterpret_cast<char16_t*>(text.data());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        if (i + Run <= size) {
            char16_t beyondAscii = 0;
            for (qsizetype k = 0; k < Run; ++k)
                beyondAscii |= chars[i + k] & 0xFF80;
            if (beyondAscii == 0) {
                for (qsizetype k = 0; k < Run; ++k) {
                    const char16_t c = chars[i + k];
                    chars[i + k] = char16_t(c + (char16_t(c - u'A') < 26 ? 32 : 0));
                }
                i += Run;
                continue;
            }
        }
        const qsizetype end = std::min(size, i + Run);
        while (i < end)
            i = FoldAt(chars, i, size);
    }
}

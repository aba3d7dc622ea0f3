#include "search/FindRule.h"

QString CaseFolded(QStringView text) {
    // Character by character, so that a part of a text folds as it does within the whole
    // (QString::toCaseFolded rewrites unpaired surrogates, depending on what precedes them).
    QString folded(text.size(), Qt::Uninitialized);
    const char16_t* from = text.utf16();
    char16_t* to = reinterpret_cast<char16_t*>(folded.data());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = from[i];
        if (c < 0x80) {
            to[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        } else if (QChar::isHighSurrogate(c) && i + 1 < size &&
                   QChar::isLowSurrogate(from[i + 1])) {
            const char32_t code = QChar::toCaseFolded(QChar::surrogateToUcs4(c, from[i + 1]));
            to[i] = QChar::highSurrogate(code);
            to[i + 1] = QChar::lowSurrogate(code);
            ++i;
        } else {
            to[i] = QChar::toCaseFolded(c);
        }
    }
    return folded;
}

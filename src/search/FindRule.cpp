#include "search/FindRule.h"

#include "search/IndexOfTerm.h"

#include <algorithm>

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

QString ComparisonForm(QStringView text, qint16 mode) {
    return mode == 0 ? text.toString() : CaseFolded(text);
}

qsizetype FindFrom(QStringView text, QStringView term, qsizetype start) {
    start = std::max<qsizetype>(start, 1);
    if (start > text.size())
        return 0;
    if (term.isEmpty())
        return start;
    return IndexOfTerm(text, term, start - 1) + 1;
}

SearchStep SearchFrom(QStringView comparedText, QStringView comparedTerm, qsizetype cnt) {
    const qsizetype found = FindFrom(comparedText, comparedTerm, cnt);
    if (found > 0)
        return {found, found + comparedTerm.size()};
    // Nothing at or after cnt means nothing at or after any later start either, so stepping
    // on one position at a time would only bring cnt to the length of the text.
    return {0, std::max(cnt, comparedText.size())};
}

QList<qsizetype> OccurrencesToReplace(QStringView text, QStringView comparedText,
                                      QStringView comparedTerm, QStringView replacement) {
    QList<qsizetype> changing;
    if (comparedTerm.isEmpty())
        return changing;
    for (qsizetype at = IndexOfTerm(comparedText, comparedTerm, 0); at >= 0;
         at = IndexOfTerm(comparedText, comparedTerm, at + comparedTerm.size()))
        if (text.mid(at, comparedTerm.size()) != replacement)
            changing.append(at);
    return changing;
}

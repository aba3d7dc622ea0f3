#include "search/FindRule.h"

#include "platform/Failure.h"
#include "search/IndexOfTerm.h"

#include <algorithm>

namespace {
// Calls found(start) for each occurrence that Replace All replaces, left to right.
template <typename Found>
void ForEachOccurrence(QStringView comparedText, QStringView comparedTerm, Found found) {
    if (comparedTerm.isEmpty())
        return;
    for (qsizetype at = IndexOfTerm(comparedText, comparedTerm, 0); at >= 0;
         at = IndexOfTerm(comparedText, comparedTerm, at + comparedTerm.size()))
        found(at);
}
} // namespace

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

qsizetype FindFromCompared(QStringView text, QStringView term, qsizetype start) {
    start = std::max<qsizetype>(start, 1);
    if (start > text.size())
        return 0;
    if (term.isEmpty())
        return start;
    return IndexOfTerm(text, term, start - 1) + 1;
}

qsizetype FindFrom(QStringView text, QStringView term, qsizetype start, qint16 mode) {
    if (mode == 0)
        return FindFromCompared(text, term, start);
    return FindFromCompared(ComparisonForm(text, mode), ComparisonForm(term, mode), start);
}

SearchStep SearchFrom(QStringView comparedText, QStringView comparedTerm, qsizetype cnt) {
    const qsizetype found = FindFromCompared(comparedText, comparedTerm, cnt);
    if (found > 0)
        return {found, found + comparedTerm.size()};
    // Nothing at or after cnt means nothing at or after any later start either, so stepping
    // on one position at a time would only bring cnt to the length of the text.
    return {0, std::max(cnt, comparedText.size())};
}

QString ReplaceFun(QStringView source, qsizetype fromPos, qsizetype length,
                   QStringView replacement) {
    if (fromPos < 1 || length < 0 || fromPos + length - 1 > source.size())
        throw MakeFailure(ErrorNumber::InvalidArgument);
    return source.left(fromPos - 1) + replacement + source.mid(fromPos - 1 + length);
}

QList<qsizetype> OccurrencesToReplace(QStringView text, QStringView comparedText,
                                      QStringView comparedTerm, QStringView replacement) {
    QList<qsizetype> changing;
    ForEachOccurrence(comparedText, comparedTerm, [&](qsizetype at) {
        if (text.mid(at, comparedTerm.size()) != replacement)
            changing.append(at);
    });
    return changing;
}

QString ReplaceAll(QStringView text, QStringView term, QStringView replacement, qint16 mode) {
    const QString comparedText = mode == 0 ? QString() : ComparisonForm(text, mode);
    const QStringView compared = mode == 0 ? text : QStringView(comparedText);
    QString result;
    qsizetype copied = 0;
    ForEachOccurrence(compared, ComparisonForm(term, mode), [&](qsizetype at) {
        if (result.isNull())
            result.reserve(text.size()); // grows geometrically past that
        result.append(text.mid(copied, at - copied));
        result.append(replacement);
        copied = at + term.size();
    });
    if (result.isNull())
        return text.toString();
    result.append(text.mid(copied));
    return result;
}

/*
 * FindFrom and SearchFrom count positions from 1, with 0 for no match, while OccurrencesToReplace
 * counts from 0; all three search text and term already brought to one form by ComparisonForm.
 */
#include "FindRuleModel.h"

#include "search/IndexOfTerm.h"

#include <algorithm>

QString ComparisonForm(QStringView text, CaseMode mode) {
    return mode == CaseMode::MatchCase ? text.toString() : CaseFolded(text);
}

qsizetype FindFrom(QStringView text, QStringView term, qsizetype start) {
    start = std::max<qsizetype>(start, 1);
    if (start > text.size())
        return 0;
    // An empty term matches at start itself, but not past the end, nor in an empty text.
    if (term.isEmpty())
        return start;
    return IndexOfTerm(text, term, start - 1) + 1;
}

SearchStep SearchFrom(QStringView comparedText, QStringView comparedTerm, qsizetype cnt) {
    const qsizetype found = FindFrom(comparedText, comparedTerm, cnt);
    if (found > 0)
        return {found, found + comparedTerm.size()};
    return {0, std::max(cnt, comparedText.size())};
}

QList<qsizetype> OccurrencesToReplace(QStringView text, QStringView comparedText,
                                      QStringView comparedTerm, QStringView replacement) {
    QList<qsizetype> changing;
    if (comparedTerm.isEmpty())
        return changing;
    // Stepping by the whole term avoids overlap: aa in aaaa gives 0 and 2. The text's own spelling
    // decides what changes, so replacing cat by cat in Cat cat, case-folded, keeps only 0; both
    // texts must match index for index.
    for (qsizetype at = IndexOfTerm(comparedText, comparedTerm, 0); at >= 0;
         at = IndexOfTerm(comparedText, comparedTerm, at + comparedTerm.size()))
        if (text.mid(at, comparedTerm.size()) != replacement)
            changing.append(at);
    return changing;
}

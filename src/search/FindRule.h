#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The find rule and the occurrences Replace All replaces, free of widgets. Positions given to and
// returned by the rule are 1-based (position 1 is the first character) and full width; 0 means "not
// found". Comparison modes: 0 compares characters exactly, 1 ignores case (Unicode case folding).

// The text as the rule compares it in a mode: unchanged in mode 0, case-folded in mode 1.
// Folding maps each character to one of the same length, so every position found in the
// compared form is the same position in the text itself.
QString ComparisonForm(QStringView text, qint16 mode);

// The text with each character replaced by its Unicode simple case folding (QChar's), which
// has the same length: the comparison form of mode 1.
QString CaseFolded(QStringView text);

// The find rule, over a text and a term already in the same comparison form (so that a long
// text is folded once for many finds): the 1-based position of the first occurrence of term
// that begins at or after start, or 0. A start beyond the end of the text gives 0; an empty
// term is found at a start within the text. A start below 1 counts as 1.
qsizetype FindFrom(QStringView comparedText, QStringView comparedTerm, qsizetype start);

// Where one search from cnt ends (the finding part of Search). Found is the 1-based match, or 0
// when the end is reached; Cnt is the position the next search begins at: just after the
// match, or, at the end, the length of the text (or cnt when that is larger already).
struct SearchStep {
    qsizetype Found = 0;
    qsizetype Cnt = 1;
};
SearchStep SearchFrom(QStringView comparedText, QStringView comparedTerm, qsizetype cnt);

// The 0-based starts, in text, of the occurrences of comparedTerm in comparedText (text in
// comparison form) that Replace All replaces, left to right and without overlap, keeping only
// those whose replacement changes the text. An empty term has no occurrences.
QList<qsizetype> OccurrencesToReplace(QStringView text, QStringView comparedText,
                                      QStringView comparedTerm, QStringView replacement);

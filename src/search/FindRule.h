#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The find rule and Replace All, free of widgets. Positions given to and returned by the rule
// are 1-based (position 1 is the first character) and full width; 0 means "not found".
// Comparison modes: 0 compares characters exactly, 1 ignores case (Unicode case folding).

// The 1-based position of the first occurrence of term that begins at or after start, or 0.
// A start beyond the end of the text gives 0; an empty term is found at a start within the
// text. A start below 1 counts as 1.
qsizetype FindFrom(QStringView text, QStringView term, qsizetype start, qint16 mode);

// The text as the rule compares it in a mode: unchanged in mode 0, case-folded in mode 1.
// Folding maps each character to one of the same length, so every position found in the
// compared form is the same position in the text itself.
QString ComparisonForm(QStringView text, qint16 mode);

// The text with each character replaced by its Unicode simple case folding (QChar's), which
// has the same length: the comparison form of mode 1.
QString CaseFolded(QStringView text);

// FindFrom over a text and a term that are already in the same comparison form; lets a caller
// fold a long text once for many finds.
qsizetype FindFromCompared(QStringView text, QStringView term, qsizetype start);

// Where one search from cnt ends (the finding part of Search). Found is the 1-based match, or 0
// when the end is reached; Cnt is the position the next search begins at: just after the
// match, or, at the end, the length of the text (or cnt when that is larger already).
struct SearchStep {
    qsizetype Found = 0;
    qsizetype Cnt = 1;
};
SearchStep SearchFrom(QStringView comparedText, QStringView comparedTerm, qsizetype cnt);

// source with the length characters that begin at the 1-based fromPos replaced by replacement.
// Throws Failure (invalid argument) unless 1 <= fromPos and fromPos + length - 1 <= the length
// of source, with length >= 0.
QString ReplaceFun(QStringView source, qsizetype fromPos, qsizetype length,
                   QStringView replacement);

// The 0-based starts, in text, of the occurrences of comparedTerm in comparedText (text in
// comparison form) that Replace All replaces, left to right and without overlap, keeping only
// those whose replacement changes the text. An empty term has no occurrences.
QList<qsizetype> OccurrencesToReplace(QStringView text, QStringView comparedText,
                                      QStringView comparedTerm, QStringView replacement);

// The text after Replace All: every occurrence of term in it, left to right and without
// overlap, replaced by replacement, which is never searched again. Built in one pass.
QString ReplaceAll(QStringView text, QStringView term, QStringView replacement, qint16 mode);

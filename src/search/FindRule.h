#pragma once

#include <QString>
#include <QStringView>

// The find rule, free of widgets; search/BufferSearch.h runs it over the document's buffer.
// Positions given to and returned by the rule are 1-based (position 1 is the first character)
// and full width; 0 means "not found". A find gives the first occurrence of the term that begins
// at or after its start; a start beyond the end of the text gives 0, a start below 1 counts as 1,
// and an empty term is found at a start within the text.

// How a search compares the term with the text; the values are the modes the search dialogs
// pass, 0 and 1.
enum class CaseMode : qint16 {
    MatchCase = 0,  // characters compared exactly
    IgnoreCase = 1, // compared by Unicode simple case folding
};

// The text with each character replaced by its Unicode simple case folding (QChar's), which
// has the same length: the comparison form of IgnoreCase, so that every position found in the
// folded text is the same position in the text itself.
QString CaseFolded(QStringView text);
// The same, in place, without allocating.
void FoldCaseInPlace(QString& text);

// Where one search from cnt ends (the finding part of Search). Found is the 1-based match, or 0
// when the end is reached; Cnt is the position the next search begins at: just after the
// match, or, at the end, the length of the text (or cnt when that is larger already).
struct SearchStep {
    qsizetype Found = 0;
    qsizetype Cnt = 1;
};

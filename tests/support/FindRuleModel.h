#pragma once

#include "search/FindRule.h"

#include <QList>
#include <QString>
#include <QStringView>

// The find rule of search/FindRule.h over a whole string, written plainly: the model that the
// editor's search over its buffer (search/BufferSearch.h) is checked against.

// The text as the rule compares it in a mode: unchanged, or case-folded.
QString ComparisonForm(QStringView text, CaseMode mode);

// The 1-based position of the first occurrence of term that begins at or after start, or 0,
// over a text and a term already in the same comparison form.
qsizetype FindFrom(QStringView comparedText, QStringView comparedTerm, qsizetype start);

// One search from cnt: the match and where the next search begins.
SearchStep SearchFrom(QStringView comparedText, QStringView comparedTerm, qsizetype cnt);

// The 0-based starts, in text, of the occurrences Replace All replaces, left to right and
// without overlap, keeping only those whose replacement changes the text.
QList<qsizetype> OccurrencesToReplace(QStringView text, QStringView comparedText,
                                      QStringView comparedTerm, QStringView replacement);

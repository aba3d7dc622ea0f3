#pragma once

#include "search/FindRule.h"
#include "text/UndoHistory.h"

#include <QStringView>

#include <optional>

class TextBuffer;

// The find rule and Replace All of search/FindRule.h, reading a buffer in place: the text is
// never copied, and mode 1 folds each piece as it compares. Positions, modes and results are
// those of FindFrom, SearchFrom and ReplaceAll.

// FindFrom over the buffer's text.
qsizetype FindInBuffer(const TextBuffer& buffer, QStringView term, qsizetype start, qint16 mode);

// SearchFrom over the buffer's text, with the term as typed.
SearchStep SearchBuffer(const TextBuffer& buffer, QStringView term, qsizetype cnt, qint16 mode);

// Replace All on the buffer as one edit: the new text is built once and swapped in. Returns the
// change made (the whole old text and the whole new text, both shared, not copied) for the
// history to record as one step, or nothing when the text would not change (no occurrence, or
// each one already equal to its replacement); the buffer is then untouched.
std::optional<TextChange> ReplaceAllInBuffer(TextBuffer& buffer, QStringView term,
                                             QStringView replacement, qint16 mode);

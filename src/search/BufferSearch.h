#pragma once

#include "platform/Progress.h"
#include "search/FindRule.h"
#include "text/ReplaceEach.h"

#include <QStringView>

#include <optional>
#include <vector>

class TextBuffer;

// The find rule of search/FindRule.h and Replace All, reading a buffer in place: the text is
// never copied, and IgnoreCase folds each piece as it compares.

// The 1-based position of the first occurrence of term, as typed, at or after start; or 0.
// progress hears the characters read of those from start to the end; when it says stop, the
// search throws WorkCancelled.
qsizetype FindInBuffer(const TextBuffer& buffer, QStringView term, qsizetype start, CaseMode mode,
                       const ProgressReport& progress = {});

// One search from cnt (SearchStep), with the term as typed; progress as FindInBuffer's.
SearchStep SearchBuffer(const TextBuffer& buffer, QStringView term, qsizetype cnt, CaseMode mode,
                        const ProgressReport& progress = {});

// Replace All on the buffer as one edit: the hits are found, then the new text is built once,
// in blocks, from the pieces between them and the replacement, and takes the old one's place.
// Returns the change made (the hits, the texts they held, the replacement) for the history to
// record as one step, or nothing when the text would not change (no occurrence, or each one
// already equal to its replacement); the buffer is then untouched. starts, if given, receives
// where each occurrence began in the old text, ascending (filled also when nothing changes).
// progress hears how far the finding and the building have come, out of twice the text's
// length; Replace All does not stop.
std::optional<ReplaceEachChange> ReplaceAllInBuffer(TextBuffer& buffer, QStringView term,
                                                    QStringView replacement, CaseMode mode,
                                                    std::vector<qsizetype>* starts = nullptr,
                                                    const ProgressReport& progress = {});

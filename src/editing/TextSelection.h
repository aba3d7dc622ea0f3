#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

class QPlainTextEdit;

// The selection of a text area, as the edit and search commands see it: a 0-based start of any
// size, and the selected text with each line break as one '\n'.
qsizetype SelStart(const QPlainTextEdit& area);
QString SelText(const QPlainTextEdit& area);

// Whether the memory left lets a text area take this text (files/LoadCost.h).
bool HasRoomFor(QStringView text);

// Replaces the selection, or nothing at the caret, with the text as one undo step; the caret
// then stands after the inserted text with nothing selected. A text there is no room for throws
// std::bad_alloc and changes nothing.
void ReplaceSelection(QPlainTextEdit& area, const QString& text);

// Selects length characters from start, the caret at the end; both are kept inside the text.
void SetSelection(QPlainTextEdit& area, qsizetype start, qsizetype length);

#include "editing/TextSelection.h"

#include "files/LoadCost.h"
#include "platform/AvailableMemory.h"

#include <QAbstractUndoItem>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <new>

namespace {
// Closes a command's undo step. The text area merges an insertion with the one before it when
// they touch, so without it the typing after a command would be undone together with it.
class UndoStepEnd : public QAbstractUndoItem {
public:
    void undo() override {}
    void redo() override {}
};
} // namespace

qsizetype SelStart(const QPlainTextEdit& area) {
    return area.textCursor().selectionStart();
}

QString SelText(const QPlainTextEdit& area) {
    QString text = area.textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

bool HasRoomFor(QStringView text) {
    return FitsInMemory(TextAreaCost(ShapeOf(text)), AvailableMemory());
}

void ReplaceSelection(QPlainTextEdit& area, const QString& text) {
    // The text area does not survive running out of memory midway through an insertion.
    if (!HasRoomFor(text))
        throw std::bad_alloc();
    QTextCursor cursor = area.textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    area.document()->appendUndoItem(new UndoStepEnd);
    cursor.endEditBlock();
    area.setTextCursor(cursor);
}

void SetSelection(QPlainTextEdit& area, qsizetype start, qsizetype length) {
    QTextCursor cursor = area.textCursor();
    const qsizetype end = cursor.document()->characterCount() - 1;
    start = std::clamp<qsizetype>(start, 0, end);
    cursor.setPosition(int(start));
    cursor.setPosition(int(std::min(start + std::max<qsizetype>(length, 0), end)),
                       QTextCursor::KeepAnchor);
    area.setTextCursor(cursor);
}

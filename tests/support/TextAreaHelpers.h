#pragma once

#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"

#include <QApplication>
#include <QTest>
#include <QTextCursor>

// Selects length characters from start with the text area's own cursor, the caret at the end.
inline void Select(ClientTextArea* area, int start, int length) {
    QTextCursor cursor = area->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
}

inline void PlaceCaret(ClientTextArea* area, int position) {
    Select(area, position, 0);
}

inline int CaretOf(const ClientTextArea* area) {
    return area->textCursor().position();
}

inline QString SelectedOf(const ClientTextArea* area) {
    return area->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n');
}

// Shows the window as the active one with the text area focused, as a user sees it.
inline bool ShowActive(frmMainForm* w) {
    w->show();
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w))
        return false;
    w->txtClientArea->setFocus();
    return true;
}

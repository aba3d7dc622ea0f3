#pragma once

#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"

#include <QApplication>
#include <QTest>

// Selects length characters from start, the caret at the end.
inline void Select(ClientTextArea* area, qsizetype start, qsizetype length) {
    area->SetSelection(start, start + length);
}

inline void PlaceCaret(ClientTextArea* area, qsizetype position) {
    Select(area, position, 0);
}

inline qsizetype CaretOf(const ClientTextArea* area) {
    return area->Caret();
}

inline QString SelectedOf(const ClientTextArea* area) {
    return area->SelText();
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

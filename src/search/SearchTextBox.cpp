/*
 * Lifts the line edit's length limit and turns its focus event into a signal.
 */
#include "search/SearchTextBox.h"

#include <limits>

SearchTextBox::SearchTextBox(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());
}

void SearchTextBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    Q_EMIT GotFocus();
}

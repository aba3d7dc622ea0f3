#pragma once

#include <QLineEdit>

// The single-line text box of the search dialogs: it takes a term of any length (a line edit
// stops at 32,767 characters by default) and reports getting the focus.
class SearchTextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchTextBox(QWidget* parent = nullptr);

Q_SIGNALS:
    void GotFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;
};

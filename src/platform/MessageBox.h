#pragma once

#include <QMessageBox>

// A message box built from a style. A Yes/No box cannot be dismissed without an answer:
// Esc and the close box do nothing, since counting them as No would throw text away.
class MessageBox : public QMessageBox {
    Q_OBJECT
public:
    MessageBox(const QString& text, const QString& title, int style, QWidget* parent = nullptr);

    // The answer for the button that was pressed: 1 OK, 2 Cancel, 6 Yes, 7 No.
    int Answer() const;

    // The plain text a message box shows for a message's text (CR LF becomes a line break).
    static QString DisplayText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool mustAnswer = false;
};

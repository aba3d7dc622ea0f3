/*
 * Sets up a QMessageBox from one style number and turns the pressed button back into an answer
 * number. For a Yes/No box the constructor sets mustAnswer, which the key and close handlers
 * consult to hold the box open until a button is pressed.
 */
#include "platform/MessageBox.h"

#include "platform/MessageStyle.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

MessageBox::MessageBox(const QString& text, const QString& title, int style, QWidget* parent)
    : QMessageBox(parent) {
    setWindowTitle(title);
    setText(DisplayText(text));
    // Qt would otherwise guess the format, and text that looks like HTML would lose its tags.
    setTextFormat(Qt::PlainText);
    // Style 307 is 3 + 48 + 256: a warning icon, the buttons Yes, No and Cancel, and No as the
    // default.
    switch (MessageStyle::IconOf(style)) {
    case MessageStyle::Critical:
        setIcon(QMessageBox::Critical);
        break;
    case MessageStyle::Question:
        setIcon(QMessageBox::Question);
        break;
    case MessageStyle::Exclamation:
        setIcon(QMessageBox::Warning);
        break;
    case MessageStyle::Information:
        setIcon(QMessageBox::Information);
        break;
    default:
        setIcon(QMessageBox::NoIcon);
    }
    switch (MessageStyle::ButtonsOf(style)) {
    case MessageStyle::YesNoCancel:
        setStandardButtons(Yes | No | Cancel);
        setDefaultButton(MessageStyle::SecondIsDefault(style) ? No : Yes);
        setEscapeButton(Cancel);
        break;
    case MessageStyle::YesNo:
        setStandardButtons(Yes | No);
        setDefaultButton(MessageStyle::SecondIsDefault(style) ? No : Yes);
        mustAnswer = true;
        break;
    default:
        setStandardButtons(Ok);
        setDefaultButton(Ok);
        setEscapeButton(Ok);
    }
}

int MessageBox::Answer() const {
    // While no button has been pressed, the default branch answers Cancel.
    switch (standardButton(clickedButton())) {
    case Yes:
        return Answer::Yes;
    case No:
        return Answer::No;
    case Ok:
        return Answer::Ok;
    default:
        return Answer::Cancel;
    }
}

QString MessageBox::DisplayText(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return shown;
}

void MessageBox::keyPressEvent(QKeyEvent* event) {
    if (mustAnswer && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void MessageBox::closeEvent(QCloseEvent* event) {
    // clickedButton() is null until a button is pressed, so an answered box closes as usual.
    if (mustAnswer && !clickedButton()) {
        event->ignore();
        return;
    }
    QMessageBox::closeEvent(event);
}

#pragma once

#include "platform/WidgetColors.h"

#include <QLineEdit>

// A text box that keeps its colours as colour values, so that a reference to a desktop colour
// follows the desktop's palette.
class ColorTextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit ColorTextBox(QWidget* parent = nullptr) : QLineEdit(parent), colors(*this) {}

    qint32 BackColor() const { return colors.BackColor(); }
    qint32 ForeColor() const { return colors.ForeColor(); }
    void SetBackColor(qint32 value) { colors.SetBackColor(value); }
    void SetForeColor(qint32 value) { colors.SetForeColor(value); }

private:
    WidgetColors colors;
};

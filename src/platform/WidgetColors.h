#pragma once

#include <QObject>

class QWidget;

// The back and fore colours of a widget, kept as colour values (ColorValue.h) and shown as its
// Base and Text palette roles in every colour group, so that they show when it is disabled
// too. They are shown again whenever the desktop's palette changes, so that a reference to a
// desktop colour follows the desktop. Starts with the desktop's window background and window
// text. The widget must outlive this object (a member of the widget's own class does).
class WidgetColors : public QObject {
    Q_OBJECT
public:
    explicit WidgetColors(QWidget& widget);

    qint32 BackColor() const { return backColor; }
    qint32 ForeColor() const { return foreColor; }
    void SetBackColor(qint32 value);
    void SetForeColor(qint32 value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();

    QWidget& widget;
    qint32 backColor;
    qint32 foreColor;
};

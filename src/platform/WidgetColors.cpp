#include "platform/WidgetColors.h"

#include "platform/ColorValue.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

WidgetColors::WidgetColors(QWidget& shown)
    : widget(shown), backColor(SystemColorValue(SystemColor::WindowBackground)),
      foreColor(SystemColorValue(SystemColor::WindowText)) {
    Apply();
    // The application hears of a new desktop palette; a widget with colours of its own may not.
    qApp->installEventFilter(this);
}

void WidgetColors::SetBackColor(qint32 value) {
    backColor = value;
    Apply();
}

void WidgetColors::SetForeColor(qint32 value) {
    foreColor = value;
    Apply();
}

bool WidgetColors::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        Apply();
    return QObject::eventFilter(watched, event);
}

void WidgetColors::Apply() {
    // Desktop colours are looked up in the application's palette, so they follow it.
    const QPalette desktop = QApplication::palette();
    QPalette own = widget.palette();
    own.setColor(QPalette::Base, ColorFromValue(backColor, desktop));
    own.setColor(QPalette::Text, ColorFromValue(foreColor, desktop));
    widget.setPalette(own);
}

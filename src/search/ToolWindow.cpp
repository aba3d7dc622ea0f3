/*
 * Gives a dialog its tool window frame, size and place, and places controls in it, turning twips
 * into pixels at the window's logical DPI.
 */
#include "search/ToolWindow.h"

#include "platform/Twips.h"

#include <QDialog>
#include <QScreen>

void MakeToolWindow(QDialog& dialog, double clientWidth, double clientHeight, double left,
                    double top) {
    dialog.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    const double dpi = LogicalDpi(dialog.parentWidget());
    dialog.setFixedSize(TwipsToPixels(clientWidth, dpi), TwipsToPixels(clientHeight, dpi));
    const QWidget* owner = dialog.parentWidget();
    const QScreen* screen = owner ? owner->screen() : dialog.screen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    // At 96 DPI, a left of 4245 twips is 283 pixels; on a screen whose left edge is at 1920, the
    // dialog goes to 2203.
    dialog.move(origin + QPoint(TwipsToPixels(left, dpi), TwipsToPixels(top, dpi)));
}

void PlaceControl(QWidget& control, double left, double top, double width, double height) {
    const double dpi = LogicalDpi(control.window());
    control.setGeometry(TwipsToPixels(left, dpi), TwipsToPixels(top, dpi),
                        TwipsToPixels(width, dpi), TwipsToPixels(height, dpi));
}

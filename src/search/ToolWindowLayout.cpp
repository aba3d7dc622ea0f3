/*
 * Collects a dialog's controls with their designed rectangles, then places them all at one common
 * scale. The constructor sets the frame and the DPI, Add only records, and Apply works out the
 * scale before it converts any rectangle. Controls must therefore be added before Apply and still
 * exist when it runs.
 */
#include "search/ToolWindowLayout.h"

#include "platform/Twips.h"

#include <QDialog>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>

ToolWindowLayout::ToolWindowLayout(QDialog& window) : dialog(window) {
    dialog.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dpi = LogicalDpi(dialog.parentWidget());
}

void ToolWindowLayout::Add(QWidget& control, double left, double top, double width, double height) {
    controls.append({&control, QRectF(left, top, width, height)});
}

// The largest ratio of needed to designed size wins. At 96 DPI, a label 975 twips wide has 65
// pixels; if it needs 78, the factor is at least 1.2. Starting at 1 keeps the layout from
// shrinking.
double ToolWindowLayout::FittingScale() const {
    double fitting = 1;
    for (const Placed& placed : controls) {
        const QSize needed = placed.Control->sizeHint();
        // A text box scrolls its text, so only its height has to fit.
        if (!qobject_cast<QLineEdit*>(placed.Control))
            fitting =
                std::max(fitting, needed.width() / (placed.Twips.width() * dpi / TwipsPerInch));
        fitting = std::max(fitting, needed.height() / (placed.Twips.height() * dpi / TwipsPerInch));
    }
    return fitting;
}

// Uses the scale of the last Apply; before that it is 1.
QRect ToolWindowLayout::Pixels(const QRectF& twips) const {
    return QRect(TwipsToPixels(twips.left() * scale, dpi), TwipsToPixels(twips.top() * scale, dpi),
                 TwipsToPixels(twips.width() * scale, dpi),
                 TwipsToPixels(twips.height() * scale, dpi));
}

void ToolWindowLayout::Apply(double clientWidth, double clientHeight, double left, double top) {
    scale = FittingScale();
    for (const Placed& placed : controls)
        placed.Control->setGeometry(Pixels(placed.Twips));
    dialog.setFixedSize(Pixels(QRectF(0, 0, clientWidth, clientHeight)).size());
    const QWidget* owner = dialog.parentWidget();
    const QScreen* screen = owner ? owner->screen() : dialog.screen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    // The place on the screen is not scaled, only the measures inside the window are.
    dialog.move(origin + QPoint(TwipsToPixels(left, dpi), TwipsToPixels(top, dpi)));
}

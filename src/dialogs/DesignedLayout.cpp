#include "dialogs/DesignedLayout.h"

#include "dialogs/LineControl.h"
#include "platform/Twips.h"

#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

// The room a control's content needs, in pixels.
QSizeF NeededSize(const QWidget& control, Fit fit) {
    if (fit == Fit::Values)
        return {};
    const QFontMetrics metrics = control.fontMetrics();
    const int frame = control.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &control);
    const double line = metrics.height() + 2.0 * frame;
    if (fit == Fit::Scrolls)
        return {0, line};
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        // The caption within the button's margins; the wider minimum some styles give a button
        // is not needed for that.
        const int margin = control.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &control);
        const QString caption = QString(button->text()).remove(QLatin1Char('&'));
        return {metrics.horizontalAdvance(caption) + 2.0 * (margin + frame), line};
    }
    return control.sizeHint(); // a label's text, a check box's text and box
}

} // namespace

double ZoomToFit(const QList<FitNeed>& needs) {
    double zoom = 1;
    const auto grow = [&zoom](double designed, double needed) {
        if (designed > 0 && needed > 0)
            zoom = std::max(zoom, needed / designed);
    };
    for (const FitNeed& need : needs) {
        grow(need.Designed.width(), need.Needed.width());
        grow(need.Designed.height(), need.Needed.height());
    }
    return zoom;
}

DesignedLayout::DesignedLayout(QDialog& window, DesignedFrame kind) : dialog(window), frame(kind) {
    const Qt::WindowFlags captionAndCloseBox =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (frame == DesignedFrame::Tool)
        dialog.setWindowFlags(Qt::Tool | captionAndCloseBox | Qt::MSWindowsFixedSizeDialogHint);
    else
        dialog.setWindowFlags(Qt::Dialog | captionAndCloseBox | Qt::WindowSystemMenuHint);
}

LineControl* DesignedLayout::Place(LineControl* line) {
    lines.append(line);
    return line;
}

void DesignedLayout::Apply(double clientWidth, double clientHeight, double left, double top) {
    const double dpi = LogicalDpi(dialog.parentWidget() ? dialog.parentWidget() : &dialog);
    QList<FitNeed> needs;
    for (const Placed& placed : controls)
        needs.append(
            {placed.Twips.size() * dpi / TwipsPerInch, NeededSize(*placed.Control, placed.Needs)});
    const double zoom = ZoomToFit(needs);

    const auto pixels = [&](double twips) { return TwipsToPixels(twips * zoom, dpi); };
    for (const Placed& placed : controls) {
        const QRectF& t = placed.Twips;
        placed.Control->setGeometry(pixels(t.left()), pixels(t.top()), pixels(t.width()),
                                    pixels(t.height()));
    }
    for (LineControl* line : lines)
        line->PlaceAt(zoom * dpi);
    const QSize client(pixels(clientWidth), pixels(clientHeight));
    if (frame == DesignedFrame::Resizable) {
        dialog.resize(client);
        return;
    }
    dialog.setFixedSize(client);
    const QWidget* owner = dialog.parentWidget();
    const QScreen* screen = owner ? owner->screen() : dialog.screen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    dialog.move(origin + QPoint(TwipsToPixels(left, dpi), TwipsToPixels(top, dpi)));
}

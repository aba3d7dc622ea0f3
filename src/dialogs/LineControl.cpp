#include "dialogs/LineControl.h"

#include "platform/Twips.h"

#include <QPainter>

LineControl::LineControl(QWidget* parent, double x1, double y1, double x2, double y2,
                         int widthPixels)
    : QWidget(parent), startTwips(x1, y1), endTwips(x2, y2), penWidth(widthPixels) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineControl::PlaceAt(double dotsPerInch) {
    const auto pixels = [dotsPerInch](QPointF twips) {
        return QPoint(TwipsToPixels(twips.x(), dotsPerInch), TwipsToPixels(twips.y(), dotsPerInch));
    };
    const QPoint start = pixels(startTwips);
    const QPoint end = pixels(endTwips);
    // The widget covers the line with room for the pen on every side.
    const QRect area =
        QRect(start, end).normalized().adjusted(-penWidth, -penWidth, penWidth, penWidth);
    setGeometry(area);
    from = start - area.topLeft();
    to = end - area.topLeft();
    update();
}

void LineControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(palette().color(foregroundRole()), penWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(from, to);
}

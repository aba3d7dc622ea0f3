#pragma once

#include <QPointF>
#include <QWidget>

// A straight line between two points given in twips of the parent's client area, drawn in the
// control's foreground colour (window text unless its foreground role is changed). It shows
// once placed (PlaceAt), which its dialog's DesignedLayout does.
class LineControl : public QWidget {
    Q_OBJECT
public:
    LineControl(QWidget* parent, double x1, double y1, double x2, double y2, int widthPixels = 1);

    // Places the line for a screen of this many dots per inch.
    void PlaceAt(double dotsPerInch);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF startTwips;
    QPointF endTwips;
    QPoint from;
    QPoint to;
    int penWidth;
};

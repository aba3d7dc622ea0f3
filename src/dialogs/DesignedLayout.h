#pragma once

#include <QList>
#include <QRectF>

class LineControl;
class QWidget;

// Places a window's controls at their designed places, given in twips of its client area and
// converted at the screen's logical DPI. The places were drawn for a narrower font than the
// desktop's: where a fixed caption would be cut off, the whole layout is zoomed evenly, just
// enough for every fixed caption to fit; where all fit, the places are the designed ones.
class DesignedLayout {
public:
    DesignedLayout(QWidget* window, double clientWidth, double clientHeight);

    // A control at left, top; width x height. A control with a fixed caption takes part in
    // choosing the zoom; one that shows values (which may be of any length) does not.
    template <typename Control>
    Control* Place(Control* control, double left, double top, double width, double height,
                   bool fixedCaption = false) {
        controls.append({control, QRectF(left, top, width, height), fixedCaption});
        return control;
    }
    LineControl* Place(LineControl* line);

    // Sets the window's size and every control's place.
    void Apply();
    // How much larger than designed the layout is shown, 1 or more.
    double Zoom() const { return zoom; }

private:
    struct Placed {
        QWidget* Control;
        QRectF Twips;
        bool FixedCaption;
    };
    double ZoomForCaptions(double dpi) const;

    QWidget* window;
    QSizeF client;
    QList<Placed> controls;
    QList<LineControl*> lines;
    double zoom = 1;
};

#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

class LineControl;
class QDialog;
class QWidget;

// What one control's content needs of its designed place, both in pixels. A dimension that is
// 0 in either takes no part.
struct FitNeed {
    QSizeF Designed;
    QSizeF Needed;
};

// The even zoom, 1 or more, that gives every control at least the room its content needs: the
// largest ratio of needed to designed size, across or down, over all controls.
double ZoomToFit(const QList<FitNeed>& needs);

// The window around a designed layout.
enum class DesignedFrame {
    // A resizable frame with a caption and a close box, no minimise or maximise box; the
    // controls keep their places when it is resized.
    Resizable,
    // A tool window of its owner (the dialog's parent): a caption and a close box, a fixed
    // client area, not in the task bar, at its designed place counted from the top left of
    // the owner's screen.
    Tool,
};

// What a control's content needs, for the zoom.
enum class Fit {
    Caption, // a fixed caption: its text must show whole, across and down
    Scrolls, // a text box: it scrolls its text, so only the height of a line must fit
    Values,  // shows values of any length, which may be cut: takes no part
};

// Lays out a dialog from designed measures in twips, converted at the screen's logical DPI.
// The places were drawn for a narrower font than most desktops use: where a control's content
// would be cut off, the whole layout is zoomed evenly, just enough for everything to fit, so
// that it keeps its proportions; where all fit, the places are the designed ones.
class DesignedLayout {
public:
    // Gives the dialog its frame.
    DesignedLayout(QDialog& dialog, DesignedFrame frame);

    // A control at left, top; width x height, in twips of its parent's client area.
    template <typename Control>
    Control* Place(Control* control, double left, double top, double width, double height,
                   Fit fit) {
        controls.append({control, QRectF(left, top, width, height), fit});
        return control;
    }
    LineControl* Place(LineControl* line);

    // Places every control and sizes the dialog's client area; a tool window is fixed at that
    // size and put at its designed place (left, top, in twips of the screen).
    void Apply(double clientWidth, double clientHeight, double left = 0, double top = 0);

private:
    struct Placed {
        QWidget* Control;
        QRectF Twips;
        Fit Needs;
    };

    QDialog& dialog;
    DesignedFrame frame;
    QList<Placed> controls;
    QList<LineControl*> lines;
};

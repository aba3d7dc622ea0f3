#pragma once

#include <QList>
#include <QRectF>

class QDialog;
class QWidget;

// Lays out a dialog as a tool window of its owner (the dialog's parent) from designed measures
// in twips: a caption and a close box, no minimise or maximise box, not in the task bar, a
// fixed client area, at its designed place counted from the top left of the owner's screen.
// The design was drawn for a smaller font than most desktops use: where a control's text needs
// more room, every measure inside the window grows by the same factor, so that the layout keeps
// its proportions and nothing is cut off.
class ToolWindowLayout {
public:
    explicit ToolWindowLayout(QDialog& dialog);

    // A control at its designed place and size.
    void Add(QWidget& control, double left, double top, double width, double height);
    // Places every control added, then sizes the window's client area and puts the window at
    // its designed place on the screen; it is shown later.
    void Apply(double clientWidth, double clientHeight, double left, double top);

    // The factor by which the measures inside the window grew, 1 or more.
    double Scale() const { return scale; }
    // A designed rectangle in pixels, as Apply places it.
    QRect Pixels(const QRectF& twips) const;

private:
    double FittingScale() const;

    struct Placed {
        QWidget* Control;
        QRectF Twips;
    };
    QDialog& dialog;
    QList<Placed> controls;
    double dpi = 96;
    double scale = 1;
};

#pragma once

class QDialog;
class QWidget;

// Makes a dialog a tool window of its owner (the dialog's parent): a caption and a close box,
// no minimise or maximise box, not in the task bar, a fixed client area. Measures in twips;
// the designed place is counted from the top left of the owner's screen.
void MakeToolWindow(QDialog& dialog, double clientWidth, double clientHeight, double left,
                    double top);

// Puts a control at its designed place and size, in twips.
void PlaceControl(QWidget& control, double left, double top, double width, double height);

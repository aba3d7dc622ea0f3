#pragma once

#include <QString>
#include <QtGlobal>

class TextView;

// The four values that make the text area's look: face, size text, background and text colour.
struct EditorLook {
    QString Face;
    QString Size; // the decimal text of a single-precision number of points
    qint32 Back = 0;
    qint32 Fore = 0;
};

// Face "Fixedsys", size "9", the desktop's window background and window text colours.
EditorLook DefaultEditorLook();

// Shows the look on the text view: its face, size and colours.
void ApplyEditorLook(TextView& view, const EditorLook& look);

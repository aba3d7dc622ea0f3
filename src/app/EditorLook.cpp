/*
 * Supplies the default font and the system's window colours, and puts a look onto the text area.
 * The size is held as text until ToSingle converts it.
 */
#include "app/EditorLook.h"

#include "app/ClientTextArea.h"
#include "platform/ColorValue.h"
#include "settings/Conversions.h"

EditorLook DefaultEditorLook() {
    return {QStringLiteral("Fixedsys"), QStringLiteral("9"),
            SystemColorValue(SystemColor::WindowBackground),
            SystemColorValue(SystemColor::WindowText)};
}

void ApplyEditorLook(ClientTextArea& area, const EditorLook& look) {
    area.SetFontName(look.Face);
    area.SetFontSize(ToSingle(look.Size));
    area.SetBackColor(look.Back);
    area.SetForeColor(look.Fore);
}

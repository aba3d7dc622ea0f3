#include "dialogs/EditorLook.h"

#include "platform/ColorValue.h"
#include "settings/Conversions.h"
#include "text/TextView.h"

EditorLook DefaultEditorLook() {
    return {QStringLiteral("Fixedsys"), QStringLiteral("9"),
            SystemColorValue(SystemColor::WindowBackground),
            SystemColorValue(SystemColor::WindowText)};
}

void ApplyEditorLook(TextView& view, const EditorLook& look) {
    view.SetFontName(look.Face);
    view.SetFontSize(ToSingle(look.Size));
    view.SetBackColor(look.Back);
    view.SetForeColor(look.Fore);
}

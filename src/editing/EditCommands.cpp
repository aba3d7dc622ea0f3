#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "editing/TextSelection.h"
#include "platform/Platform.h"

namespace {

// Replaces the selection with its converted form and selects the converted text again. The
// selection keeps its start; its length follows the conversion, which may lengthen the text
// (ß becomes SS), so that no converted character is left out.
void ConvertSelection(ClientTextArea& area, QString (Platform::*convert)(const QString&),
                      Platform& platform) {
    if (!area.textCursor().hasSelection())
        return;
    const qsizetype start = SelStart(area);
    const QString converted = (platform.*convert)(SelText(area));
    ReplaceSelection(area, converted);
    SetSelection(area, start, converted.size());
}

} // namespace

void frmMainForm::mnuUndo_Click() {
    txtClientArea->setFocus();
    services.SendKeystrokes(QStringLiteral("^Z"));
}

void frmMainForm::mnuCut_Click() {
    const QString selected = SelText(*txtClientArea);
    if (selected.isEmpty())
        return;
    services.ClearClipboard();
    services.SetClipboardText(selected);
    ReplaceSelection(*txtClientArea, QString());
}

void frmMainForm::mnuCopy_Click() {
    const QString selected = SelText(*txtClientArea);
    if (selected.isEmpty())
        return;
    services.ClearClipboard();
    services.SetClipboardText(selected);
}

void frmMainForm::mnuPaste_Click() {
    const QString text = services.GetClipboardText();
    if (text.isEmpty())
        return;
    ReplaceSelection(*txtClientArea, text);
}

void frmMainForm::mnuSelectAll_Click() {
    if (txtClientArea->IsEmpty())
        return;
    SetSelection(*txtClientArea, 0, txtClientArea->document()->characterCount() - 1);
}

void frmMainForm::mnuMakeLowerCase_Click() {
    ConvertSelection(*txtClientArea, &Platform::LowerCase, services);
}

void frmMainForm::mnuMakeUpperCase_Click() {
    ConvertSelection(*txtClientArea, &Platform::UpperCase, services);
}

void frmMainForm::mnuDelete_Click() {
    if (!txtClientArea->textCursor().hasSelection())
        return;
    ReplaceSelection(*txtClientArea, QString());
}

#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "platform/Platform.h"
#include "text/LineBreaks.h"

namespace {

// Replaces the selection with its converted form and selects the converted text again. The
// selection keeps its start; its length follows the conversion, which may lengthen the text
// (ß becomes SS), so that no converted character is left out.
void ConvertSelection(ClientTextArea& area, QString (Platform::*convert)(const QString&),
                      Platform& platform) {
    if (!area.HasSelection())
        return;
    const qsizetype start = area.SelStart();
    const QString converted = (platform.*convert)(area.SelText());
    area.InsertCheckingMemory(converted);
    area.SetSelection(start, start + converted.size());
}

} // namespace

void frmMainForm::mnuUndo_Click() {
    txtClientArea->setFocus();
    services.SendKeystrokes(QStringLiteral("^Z"));
}

bool frmMainForm::CopySelection() {
    const QString selected = txtClientArea->SelText();
    if (selected.isEmpty())
        return false;
    services.ClearClipboard();
    services.SetClipboardText(selected);
    return true;
}

void frmMainForm::mnuCut_Click() {
    if (CopySelection())
        txtClientArea->InsertCheckingMemory(QString());
}

void frmMainForm::mnuCopy_Click() {
    CopySelection();
}

void frmMainForm::mnuPaste_Click() {
    const QString text = WithLineFeeds(services.GetClipboardText());
    if (text.isEmpty())
        return;
    txtClientArea->InsertCheckingMemory(text);
}

void frmMainForm::mnuSelectAll_Click() {
    if (txtClientArea->IsEmpty())
        return;
    txtClientArea->SelectAll();
}

void frmMainForm::mnuMakeLowerCase_Click() {
    ConvertSelection(*txtClientArea, &Platform::LowerCase, services);
}

void frmMainForm::mnuMakeUpperCase_Click() {
    ConvertSelection(*txtClientArea, &Platform::UpperCase, services);
}

void frmMainForm::mnuDelete_Click() {
    if (!txtClientArea->HasSelection())
        return;
    txtClientArea->InsertCheckingMemory(QString());
}

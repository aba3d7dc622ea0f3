#include "search/SearchDialog.h"

#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "search/SearchSession.h"
#include "search/SearchTextBox.h"

#include <QCheckBox>

SearchDialog::SearchDialog(frmMainForm& mainForm) : QDialog(&mainForm), owner(mainForm) {}

void SearchDialog::Form_Load() {
    txtSearchTerm->setText(owner.searchSession().TermToOffer(owner.txtClientArea->SelText()));
}

void SearchDialog::txtSearchTerm_GotFocus() {
    if (!txtSearchTerm->text().isEmpty())
        txtSearchTerm->selectAll();
}

CaseMode SearchDialog::CaseSense() const {
    return chkCaseSense->isChecked() ? CaseMode::MatchCase : CaseMode::IgnoreCase;
}

/*
 * Fills the term box both search dialogs share, selects its text on focus and reads the case box.
 */
#include "search/SearchDialog.h"

#include "search/SearchSession.h"
#include "search/SearchTextBox.h"

#include <QCheckBox>

SearchDialog::SearchDialog(QWidget& owner, SearchSession& searches, const QString& selectedText)
    : QDialog(&owner), session(searches), selected(selectedText) {}

// The derived constructors call this last: the box must exist, and its change signal must be
// connected for the button to follow the offered term.
void SearchDialog::Form_Load() {
    txtSearchTerm->setText(session.TermToOffer(selected));
}

void SearchDialog::txtSearchTerm_GotFocus() {
    if (!txtSearchTerm->text().isEmpty())
        txtSearchTerm->selectAll();
}

CaseMode SearchDialog::CaseSense() const {
    return chkCaseSense->isChecked() ? CaseMode::MatchCase : CaseMode::IgnoreCase;
}

#pragma once

#include "search/SearchDialog.h"

class QPushButton;
class TextView;

// The Find dialog: starts a new search in the main window's text area, from its selection. A
// modeless tool window of the main window; it unloads itself after a Find.
class frmFind : public SearchDialog {
    Q_OBJECT
public:
    // searched is the text area the session searches; both outlive the dialog.
    frmFind(QWidget& owner, SearchSession& session, const TextView& searched);

    QPushButton* cmdFind = nullptr;

    void txtSearchTerm_Change();
    void cmdFind_Click();

private:
    const TextView& searched;
};

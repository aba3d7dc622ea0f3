#pragma once

#include "search/SearchDialog.h"

class QPushButton;

// The Find dialog: starts a new search in the main window's text area. A modeless tool window
// of the main window; it unloads itself after a Find.
class frmFind : public SearchDialog {
    Q_OBJECT
public:
    explicit frmFind(frmMainForm& owner);

    QPushButton* cmdFind = nullptr;

    void txtSearchTerm_Change();
    void cmdFind_Click();
};

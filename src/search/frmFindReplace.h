#pragma once

#include "search/SearchDialog.h"

class Platform;
class QLabel;
class QPushButton;
class SearchTextBox;

// The Find and Replace dialog: replaces every occurrence of a term in the main window's text
// area in one undoable step. A modeless tool window of the main window; it unloads itself
// after a completed Replace All.
class frmFindReplace : public SearchDialog {
    Q_OBJECT
public:
    // The session and the platform, which tells what came of Replace All, outlive the dialog.
    frmFindReplace(QWidget& owner, SearchSession& session, const QString& selected,
                   Platform& platform);

    QLabel* Label2 = nullptr;
    SearchTextBox* txtReplaceWithString = nullptr;
    QPushButton* cmdReplace = nullptr;

    void txtSearchTerm_Change();
    void txtReplaceWithString_Change();
    void txtReplaceWithString_GotFocus();
    void cmdReplace_Click();

private:
    void UpdateReplaceButton();

    Platform& platform;
};

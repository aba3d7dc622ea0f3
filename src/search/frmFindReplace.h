#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class SearchTextBox;
class frmMainForm;

// The Find and Replace dialog: replaces every occurrence of a term in the main window's text
// area in one undoable step. A modeless tool window of the main window; it unloads itself
// after a completed Replace All.
class frmFindReplace : public QDialog {
    Q_OBJECT
public:
    explicit frmFindReplace(frmMainForm& owner);

    QLabel* Label1 = nullptr;
    SearchTextBox* txtSearchTerm = nullptr;
    QCheckBox* chkCaseSense = nullptr;
    QLabel* Label2 = nullptr;
    SearchTextBox* txtReplaceWithString = nullptr;
    QPushButton* cmdReplace = nullptr;

    void Form_Load();
    void txtSearchTerm_Change();
    void txtReplaceWithString_Change();
    void txtSearchTerm_GotFocus();
    void txtReplaceWithString_GotFocus();
    void cmdReplace_Click();

private:
    void UpdateReplaceButton();

    frmMainForm& owner;
};

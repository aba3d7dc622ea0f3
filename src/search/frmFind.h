#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class SearchTextBox;
class frmMainForm;

// The Find dialog: starts a new search in the main window's text area. A modeless tool window
// of the main window; it unloads itself after a Find.
class frmFind : public QDialog {
    Q_OBJECT
public:
    explicit frmFind(frmMainForm& owner);

    QLabel* Label1 = nullptr;
    SearchTextBox* txtSearchTerm = nullptr;
    QCheckBox* chkCaseSense = nullptr;
    QPushButton* cmdFind = nullptr;

    void Form_Load();
    void txtSearchTerm_Change();
    void txtSearchTerm_GotFocus();
    void cmdFind_Click();

private:
    frmMainForm& owner;
};

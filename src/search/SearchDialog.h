#pragma once

#include "search/FindRule.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class SearchSession;
class SearchTextBox;

// What the Find and the Find and Replace dialogs share: a modeless dialog of the main window
// with a term box, which opens on the term the search offers for the selected text and selects
// its whole text when it gets the focus, and a case box. Each dialog makes and places these
// controls itself.
class SearchDialog : public QDialog {
    Q_OBJECT
public:
    QLabel* Label1 = nullptr;
    SearchTextBox* txtSearchTerm = nullptr;
    QCheckBox* chkCaseSense = nullptr;

    void Form_Load();
    void txtSearchTerm_GotFocus();

protected:
    // The session runs the dialog's searches and outlives it.
    SearchDialog(QWidget& owner, SearchSession& session, const QString& selected);
    // The comparison mode the case box stands for: MatchCase when checked, IgnoreCase when not.
    CaseMode CaseSense() const;

    SearchSession& session;

private:
    QString selected; // the main window's selected text as the dialog opened
};

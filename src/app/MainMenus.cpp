#include "app/frmMainForm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <new>

QAction* frmMainForm::AddItem(QMenu* menu, const char* name, const QString& caption,
                              const QKeySequence& shortcut) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcut(shortcut);
    // Caption blanks are part of the menu's look; shortcuts are shown beside them.
    item->setShortcutVisibleInContextMenu(true);
    return item;
}

QAction* frmMainForm::AddSeparator(QMenu* menu, const char* name) {
    QAction* separator = menu->addSeparator();
    separator->setObjectName(QString::fromLatin1(name));
    return separator;
}

void frmMainForm::CreateMenus() {
    using Seq = QKeySequence;
    QMenuBar* bar = menuBar();

    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuNew =
        AddItem(mnuFile, "mnuNew", QStringLiteral("&New            "), Seq(Qt::CTRL | Qt::Key_N));
    mnuOpen =
        AddItem(mnuFile, "mnuOpen", QStringLiteral("&Open            "), Seq(Qt::CTRL | Qt::Key_O));
    sep1 = AddSeparator(mnuFile, "sep1");
    mnuSave =
        AddItem(mnuFile, "mnuSave", QStringLiteral("&Save            "), Seq(Qt::CTRL | Qt::Key_S));
    mnuSaveAs = AddItem(mnuFile, "mnuSaveAs", QStringLiteral("Save &As            "));
    sep12 = AddSeparator(mnuFile, "sep12");
    mnuProperties = AddItem(mnuFile, "mnuProperties", QStringLiteral("&Properties...         "),
                            Seq(Qt::CTRL | Qt::Key_P));
    sep2 = AddSeparator(mnuFile, "sep2");
    for (int i = 0; i < int(mnuFiles.size()); ++i) {
        mnuFiles[i] = AddItem(mnuFile, "mnuFiles", QString());
        mnuFiles[i]->setData(i);
        mnuFiles[i]->setVisible(false);
    }
    sep5 = AddSeparator(mnuFile, "sep5");
    sep5->setVisible(false);
    mnuExit = AddItem(mnuFile, "mnuExit", QStringLiteral("E&xit            "), Seq(Qt::Key_F4));

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuUndo = AddItem(mnuEdit, "mnuUndo", QStringLiteral("Undo"));
    mnuCut =
        AddItem(mnuEdit, "mnuCut", QStringLiteral("&Cut            "), Seq(Qt::CTRL | Qt::Key_X));
    mnuCopy =
        AddItem(mnuEdit, "mnuCopy", QStringLiteral("C&opy            "), Seq(Qt::CTRL | Qt::Key_C));
    mnuPaste = AddItem(mnuEdit, "mnuPaste", QStringLiteral("&Paste            "),
                       Seq(Qt::CTRL | Qt::Key_V));
    sep6 = AddSeparator(mnuEdit, "sep6");
    mnuSelectAll =
        AddItem(mnuEdit, "mnuSelectAll", QStringLiteral("Select &All"), Seq(Qt::CTRL | Qt::Key_A));
    sep7 = AddSeparator(mnuEdit, "sep7");
    mnuMakeLowerCase = AddItem(mnuEdit, "mnuMakeLowerCase",
                               QStringLiteral("Make &Lower Case      "), Seq(Qt::CTRL | Qt::Key_L));
    mnuMakeUpperCase = AddItem(mnuEdit, "mnuMakeUpperCase",
                               QStringLiteral("Make &Upper Case      "), Seq(Qt::CTRL | Qt::Key_U));
    sep9 = AddSeparator(mnuEdit, "sep9");
    mnuDelete = AddItem(mnuEdit, "mnuDelete", QStringLiteral("&Delete            "),
                        Seq(Qt::CTRL | Qt::Key_D));

    mnuSearch = bar->addMenu(QStringLiteral("&Search"));
    mnuSearch->setObjectName(QStringLiteral("mnuSearch"));
    mnuFind = AddItem(mnuSearch, "mnuFind", QStringLiteral("&Find...         "),
                      Seq(Qt::CTRL | Qt::Key_F));
    mnuFindNext = AddItem(mnuSearch, "mnuFindNext", QStringLiteral("Find &Next            "),
                          Seq(Qt::Key_F3));
    mnuFindNext->setEnabled(false);
    mnuFindReplace =
        AddItem(mnuSearch, "mnuFindReplace", QStringLiteral("Find and &Replace...         "),
                Seq(Qt::CTRL | Qt::Key_F3));

    mnuInsert = bar->addMenu(QStringLiteral("&Insert"));
    mnuInsert->setObjectName(QStringLiteral("mnuInsert"));
    mnuDateTime = AddItem(mnuInsert, "mnuDateTime", QStringLiteral("Date a&nd Time            "),
                          Seq(Qt::Key_F5));
    sep3 = AddSeparator(mnuInsert, "sep3");
    mnuDate = AddItem(mnuInsert, "mnuDate", QStringLiteral("&Date            "), Seq(Qt::Key_F8));
    mnuTime = AddItem(mnuInsert, "mnuTime", QStringLiteral("&Time            "), Seq(Qt::Key_F9));
    sep4 = AddSeparator(mnuInsert, "sep4");
    mnuHorizontalLine = AddItem(mnuInsert, "mnuHorizontalLine", QStringLiteral("&Horizontal Line"),
                                Seq(Qt::Key_F6));
    mnuHTMLComment = AddItem(mnuInsert, "mnuHTMLComment",
                             QStringLiteral("HTML &Comment            "), Seq(Qt::Key_F7));

    mnuOptions = bar->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuEditorSettings = AddItem(mnuOptions, "mnuEditorSettings",
                                QStringLiteral("&Editor Settings..."), Seq(Qt::CTRL | Qt::Key_T));
    sep11 = AddSeparator(mnuOptions, "sep11");
    mnuClearFileHistory =
        AddItem(mnuOptions, "mnuClearFileHistory", QStringLiteral("&Clear File History        "),
                Seq(Qt::CTRL | Qt::Key_H));
    mnuClearFolderHistory =
        AddItem(mnuOptions, "mnuClearFolderHistory",
                QStringLiteral("Clear &Folder History        "), Seq(Qt::CTRL | Qt::Key_I));
    sep8 = AddSeparator(mnuOptions, "sep8");
    mnuDefaultAppWindowSettings =
        AddItem(mnuOptions, "mnuDefaultAppWindowSettings",
                QStringLiteral("&Default App Window Settings"), Seq(Qt::CTRL | Qt::Key_J));

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuAbout = AddItem(mnuHelp, "mnuAbout", QStringLiteral("&About            "), Seq(Qt::Key_F1));
}

void frmMainForm::ConnectMenuCommands() {
    // An edit of a large text can run out of memory in any command; nothing may reach the
    // event loop.
    const auto on = [this](QAction* item, void (frmMainForm::*handler)()) {
        connect(item, &QAction::triggered, this, [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::bad_alloc&) {
                ShowOutOfMemory();
            }
        });
    };
    connect(mnuFile, &QMenu::aboutToShow, this, &frmMainForm::mnuFile_Click);
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmMainForm::mnuEdit_Click);
    connect(mnuSearch, &QMenu::aboutToShow, this, &frmMainForm::mnuSearch_Click);

    on(mnuNew, &frmMainForm::mnuNew_Click);
    on(mnuOpen, &frmMainForm::mnuOpen_Click);
    on(mnuSave, &frmMainForm::mnuSave_Click);
    on(mnuSaveAs, &frmMainForm::mnuSaveAs_Click);
    on(mnuProperties, &frmMainForm::mnuProperties_Click);
    for (QAction* item : mnuFiles)
        connect(item, &QAction::triggered, this,
                [this, item] { mnuFiles_Click(item->data().toInt()); });
    on(mnuExit, &frmMainForm::mnuExit_Click);

    on(mnuUndo, &frmMainForm::mnuUndo_Click);
    on(mnuCut, &frmMainForm::mnuCut_Click);
    on(mnuCopy, &frmMainForm::mnuCopy_Click);
    on(mnuPaste, &frmMainForm::mnuPaste_Click);
    on(mnuSelectAll, &frmMainForm::mnuSelectAll_Click);
    on(mnuMakeLowerCase, &frmMainForm::mnuMakeLowerCase_Click);
    on(mnuMakeUpperCase, &frmMainForm::mnuMakeUpperCase_Click);
    on(mnuDelete, &frmMainForm::mnuDelete_Click);

    on(mnuFind, &frmMainForm::mnuFind_Click);
    on(mnuFindNext, &frmMainForm::mnuFindNext_Click);
    on(mnuFindReplace, &frmMainForm::mnuFindReplace_Click);

    on(mnuDateTime, &frmMainForm::mnuDateTime_Click);
    on(mnuDate, &frmMainForm::mnuDate_Click);
    on(mnuTime, &frmMainForm::mnuTime_Click);
    on(mnuHorizontalLine, &frmMainForm::mnuHorizontalLine_Click);
    on(mnuHTMLComment, &frmMainForm::mnuHTMLComment_Click);

    on(mnuEditorSettings, &frmMainForm::mnuEditorSettings_Click);
    on(mnuClearFileHistory, &frmMainForm::mnuClearFileHistory_Click);
    on(mnuClearFolderHistory, &frmMainForm::mnuClearFolderHistory_Click);
    on(mnuDefaultAppWindowSettings, &frmMainForm::mnuDefaultAppWindowSettings_Click);

    on(mnuAbout, &frmMainForm::mnuAbout_Click);
}

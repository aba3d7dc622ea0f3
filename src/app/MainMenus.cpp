/*
 * Builds the whole menu bar from one table, whose rows are walked from top to bottom. Each row
 * names the window's field that receives the created menu or action and the method to run, so the
 * other command code can reach the items through those fields. The recent files are the exception:
 * one row stands for a group of items, which start hidden and are filled in by
 * RefreshFileHistoryMenu.
 */
#include "app/frmMainForm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <new>

// The menu owns the action it creates, so the returned pointer is for keeping and connecting, not
// for deleting.
QAction* frmMainForm::AddItem(QMenu* menu, const QString& name, const QString& caption,
                              const QKeySequence& shortcut) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setShortcut(shortcut);
    // Caption blanks are part of the menu's look; shortcuts are shown beside them.
    item->setShortcutVisibleInContextMenu(true);
    return item;
}

namespace {
// Packs a key into the plain int that a row's shortcut holds; Ctrl below does the same with the
// modifier added.
constexpr int Key(Qt::Key key) {
    return QKeyCombination(key).toCombined();
}
constexpr int Ctrl(Qt::Key key) {
    return (Qt::CTRL | key).toCombined();
}
} // namespace

void frmMainForm::CreateMenus() {
    // The kind decides which of a row's fields are used: a Menu row fills the menu pointer, while
    // Item and Separator rows fill the action pointer. RecentFiles uses neither.
    enum class Kind { Menu, Item, Separator, RecentFiles };
    enum class Initially { Shown, Disabled, Hidden };
    struct Row {
        Kind kind;
        const char* name;
        const char* caption; // trailing blanks are part of it
        // 0 makes an empty key sequence, so the item gets no shortcut, as with Save As.
        int shortcut = 0;
        Initially state = Initially::Shown;
        // Pointers to members let the table say which field of the window to fill before the menu
        // or action exists.
        QMenu* frmMainForm::*menu = nullptr;
        QAction* frmMainForm::*item = nullptr;
        // An item's Click; a menu's runs as it drops down (its enabling rule).
        void (frmMainForm::*click)() = nullptr;
    };
    using F = frmMainForm;
    using enum Kind;
    // The drop-down rule may be left out, as for Insert, Options and Help, whose items need no
    // enabling when they open.
    const auto menu = [](const char* name, const char* caption, QMenu* F::*field,
                         void (F::*dropDown)() = nullptr) {
        return Row{Menu, name, caption, 0, Initially::Shown, field, nullptr, dropDown};
    };
    const auto item = [](const char* name, const char* caption, int shortcut, QAction* F::*field,
                         void (F::*click)(), Initially state = Initially::Shown) {
        return Row{Item, name, caption, shortcut, state, nullptr, field, click};
    };
    // A separator is an action too, so it is kept in a field and can be hidden later, as sep5 is
    // when there are no recent files. Its caption is not used when it is created.
    const auto separator = [](const char* name, QAction* F::*field,
                              Initially state = Initially::Shown) {
        return Row{Separator, name, "-", 0, state, nullptr, field, nullptr};
    };
    // The order of the rows is the order on screen. Items belong to the nearest Menu row above
    // them, so a Menu row has to come first, and moving a row across one moves it to another menu.
    const Row rows[] = {
        menu("mnuFile", "&File", &F::mnuFile, &F::mnuFile_Click),
        item("mnuNew", "&New            ", Ctrl(Qt::Key_N), &F::mnuNew, &F::mnuNew_Click),
        item("mnuOpen", "&Open            ", Ctrl(Qt::Key_O), &F::mnuOpen, &F::mnuOpen_Click),
        separator("sep1", &F::sep1),
        item("mnuSave", "&Save            ", Ctrl(Qt::Key_S), &F::mnuSave, &F::mnuSave_Click),
        item("mnuSaveAs", "Save &As            ", 0, &F::mnuSaveAs, &F::mnuSaveAs_Click),
        separator("sep12", &F::sep12),
        item("mnuProperties", "&Properties...         ", Ctrl(Qt::Key_P), &F::mnuProperties,
             &F::mnuProperties_Click),
        separator("sep2", &F::sep2),
        Row{RecentFiles, "mnuFiles", ""},
        separator("sep5", &F::sep5, Initially::Hidden),
        item("mnuExit", "E&xit            ", Key(Qt::Key_F4), &F::mnuExit, &F::mnuExit_Click),

        menu("mnuEdit", "&Edit", &F::mnuEdit, &F::mnuEdit_Click),
        item("mnuUndo", "Undo", 0, &F::mnuUndo, &F::mnuUndo_Click),
        item("mnuCut", "&Cut            ", Ctrl(Qt::Key_X), &F::mnuCut, &F::mnuCut_Click),
        item("mnuCopy", "C&opy            ", Ctrl(Qt::Key_C), &F::mnuCopy, &F::mnuCopy_Click),
        item("mnuPaste", "&Paste            ", Ctrl(Qt::Key_V), &F::mnuPaste, &F::mnuPaste_Click),
        separator("sep6", &F::sep6),
        item("mnuSelectAll", "Select &All", Ctrl(Qt::Key_A), &F::mnuSelectAll,
             &F::mnuSelectAll_Click),
        separator("sep7", &F::sep7),
        item("mnuMakeLowerCase", "Make &Lower Case      ", Ctrl(Qt::Key_L), &F::mnuMakeLowerCase,
             &F::mnuMakeLowerCase_Click),
        item("mnuMakeUpperCase", "Make &Upper Case      ", Ctrl(Qt::Key_U), &F::mnuMakeUpperCase,
             &F::mnuMakeUpperCase_Click),
        separator("sep9", &F::sep9),
        item("mnuDelete", "&Delete            ", Ctrl(Qt::Key_D), &F::mnuDelete,
             &F::mnuDelete_Click),

        menu("mnuSearch", "&Search", &F::mnuSearch, &F::mnuSearch_Click),
        item("mnuFind", "&Find...         ", Ctrl(Qt::Key_F), &F::mnuFind, &F::mnuFind_Click),
        item("mnuFindNext", "Find &Next            ", Key(Qt::Key_F3), &F::mnuFindNext,
             &F::mnuFindNext_Click, Initially::Disabled),
        item("mnuFindReplace", "Find and &Replace...         ", Ctrl(Qt::Key_F3),
             &F::mnuFindReplace, &F::mnuFindReplace_Click),

        menu("mnuInsert", "&Insert", &F::mnuInsert),
        item("mnuDateTime", "Date a&nd Time            ", Key(Qt::Key_F5), &F::mnuDateTime,
             &F::mnuDateTime_Click),
        separator("sep3", &F::sep3),
        item("mnuDate", "&Date            ", Key(Qt::Key_F8), &F::mnuDate, &F::mnuDate_Click),
        item("mnuTime", "&Time            ", Key(Qt::Key_F9), &F::mnuTime, &F::mnuTime_Click),
        separator("sep4", &F::sep4),
        item("mnuHorizontalLine", "&Horizontal Line", Key(Qt::Key_F6), &F::mnuHorizontalLine,
             &F::mnuHorizontalLine_Click),
        item("mnuHTMLComment", "HTML &Comment            ", Key(Qt::Key_F7), &F::mnuHTMLComment,
             &F::mnuHTMLComment_Click),

        menu("mnuOptions", "&Options", &F::mnuOptions),
        item("mnuEditorSettings", "&Editor Settings...", Ctrl(Qt::Key_T), &F::mnuEditorSettings,
             &F::mnuEditorSettings_Click),
        separator("sep11", &F::sep11),
        item("mnuClearFileHistory", "&Clear File History        ", Ctrl(Qt::Key_H),
             &F::mnuClearFileHistory, &F::mnuClearFileHistory_Click),
        item("mnuClearFolderHistory", "Clear &Folder History        ", Ctrl(Qt::Key_I),
             &F::mnuClearFolderHistory, &F::mnuClearFolderHistory_Click),
        separator("sep8", &F::sep8),
        item("mnuDefaultAppWindowSettings", "&Default App Window Settings", Ctrl(Qt::Key_J),
             &F::mnuDefaultAppWindowSettings, &F::mnuDefaultAppWindowSettings_Click),

        menu("mnuHelp", "&Help", &F::mnuHelp),
        item("mnuAbout", "&About            ", Key(Qt::Key_F1), &F::mnuAbout, &F::mnuAbout_Click),
    };

    // An edit of a large text, or the clipboard's text, can run out of memory in any command or
    // enabling rule; nothing may reach the event loop.
    const auto guarded = [this](void (F::*click)()) {
        // The returned handler keeps its own copy of the method pointer, since the row it came
        // from is gone once CreateMenus returns.
        return [this, click] {
            try {
                (this->*click)();
            } catch (const std::bad_alloc&) {
                // Only a failed allocation ends here; other exceptions pass through.
                ShowOutOfMemory();
            }
        };
    };
    // Null until the first Menu row sets it; the other kinds of row all use it.
    QMenu* current = nullptr;
    for (const Row& row : rows) {
        const QString name = QString::fromLatin1(row.name);
        const QString caption = QString::fromLatin1(row.caption);
        switch (row.kind) {
        case Menu:
            current = menuBar()->addMenu(caption);
            current->setObjectName(name);
            this->*row.menu = current;
            // A menu without a rule has a null pointer here, and calling through it would crash.
            // Where there is a rule, it runs just before the menu appears, so the items show the
            // state of that moment.
            if (row.click)
                connect(current, &QMenu::aboutToShow, this, guarded(row.click));
            // Leaves the switch and the enabling lines after it as well: a Menu row has no action
            // field, and those lines would go through a null member pointer.
            continue;
        case Item:
            this->*row.item = AddItem(current, name, caption, QKeySequence(row.shortcut));
            // Unlike a menu's, an item's method is not checked for null, so each Item row must
            // name one.
            connect(this->*row.item, &QAction::triggered, this, guarded(row.click));
            break;
        case Separator:
            this->*row.item = current->addSeparator();
            (this->*row.item)->setObjectName(name);
            break;
        case RecentFiles:
            AddRecentFileItems(current);
            // Skips the enabling lines for the same reason as a menu; the group sets its own
            // visibility.
            continue;
        }
        (this->*row.item)->setEnabled(row.state != Initially::Disabled);
        (this->*row.item)->setVisible(row.state != Initially::Hidden);
    }
}

// Fills each element of mnuFiles, which must be done before RefreshFileHistoryMenu runs, since
// that uses the pointers unchecked. The array's size decides how many items there are.
void frmMainForm::AddRecentFileItems(QMenu* menu) {
    // One indexed group of items with one handler, which is given the item's index.
    for (int i = 0; i < int(mnuFiles.size()); ++i) {
        QAction* item = AddItem(menu, QStringLiteral("mnuFiles"), QString(), QKeySequence());
        item->setData(i);
        // Without a path there is no caption to show, so the item stays hidden until the history
        // gives it one.
        item->setVisible(false);
        // The index is captured by value, so each item keeps its own number after the loop has
        // moved on. It is the slot that OpenRecent receives.
        connect(item, &QAction::triggered, this, [this, i] { mnuFiles_Click(i); });
        mnuFiles[i] = item;
    }
}

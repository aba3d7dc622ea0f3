#pragma once

#include "platform/CommonDialog.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class ClaimedRecord;
class ClientTextArea;
class Document;
class DocumentSession;
class FileSystem;
class FileWatch;
class LastFolder;
class Platform;
class QAction;
class QMenu;
class QSessionManager;
class RecentFiles;
class RecoveryKeeper;
class RecoveryStore;
class SearchSession;
class SettingsStore;
struct LoadResult;
struct RecordSummary;
struct SaveLeftovers;
class frmAbout;
class frmEditorSettings;
class frmFind;
class frmFindReplace;
class frmProperties;

// The main window. It owns the one document (files/Document.h), whose text txtClientArea holds,
// the document session that loads and saves it (files/DocumentSession.h), the search session
// over its text (search/SearchSession.h), the recent files and the last folder. Its handlers
// read the window's state, call a session or a dialog, and show what came of it; each group
// lives in a file of this folder named after it (FileCommands.cpp, SearchCommands.cpp, ...).
class frmMainForm : public QMainWindow {
    Q_OBJECT
public:
    frmMainForm(SettingsStore& store, Platform& platform, QWidget* parent = nullptr);
    // Loads and saves through files, which must outlive the window.
    frmMainForm(SettingsStore& store, Platform& platform, FileSystem& files,
                QWidget* parent = nullptr);
    ~frmMainForm() override;

    // Startup; run once after construction, before the window is shown.
    void Form_Load();
    // Once the window is up: offers back the unsaved changes and the unfinished saves that
    // editors which did not close normally left behind (RecoveryOffer.cpp).
    void OfferLeftBehind();
    // Starts another editor with the command line given; true when it started. A seam: tests
    // take the command line and start the other editor as a window of their own.
    std::function<bool(const QString& commandLine)> StartEditor;
    // How old a killed save's leftover must be to be taken for a dead editor's; nothing for the
    // scan's own rule. Tests, whose leftovers are made a moment before, set 0.
    std::optional<qint64> LeftoverAgeSeconds;
    // The recovery record of the document's unsaved changes.
    RecoveryKeeper& recoveryKeeper() const { return *recovery; }

    // The text after the program's name on the command line.
    QString CommandLine;

    Document& document() const { return *doc; }

    ClientTextArea* txtClientArea = nullptr;
    CommonDialog cdlMain;

    // Menus, in the order of the menu bar.
    QMenu* mnuFile = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuProperties = nullptr;
    std::array<QAction*, 4> mnuFiles{};
    QAction* sep5 = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuCut = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuPaste = nullptr;
    QAction* mnuSelectAll = nullptr;
    QAction* mnuMakeLowerCase = nullptr;
    QAction* mnuMakeUpperCase = nullptr;
    QAction* mnuDelete = nullptr;
    QMenu* mnuSearch = nullptr;
    QAction* mnuFind = nullptr;
    QAction* mnuFindNext = nullptr;
    QAction* mnuFindReplace = nullptr;
    QMenu* mnuInsert = nullptr;
    QAction* mnuDateTime = nullptr;
    QAction* mnuDate = nullptr;
    QAction* mnuTime = nullptr;
    QAction* mnuHorizontalLine = nullptr;
    QAction* mnuHTMLComment = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuEditorSettings = nullptr;
    QAction* mnuClearFileHistory = nullptr;
    QAction* mnuClearFolderHistory = nullptr;
    QAction* mnuDefaultAppWindowSettings = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuAbout = nullptr;

    Platform& platform() const { return services; }
    // The search state and the searches over the text area's document.
    SearchSession& searchSession() const { return *session; }
    // New, Open, the loads and saves of the document.
    DocumentSession& documentSession() const { return *documents; }

    // The settings of application "Tyloran".
    QString ReadSetting(const QString& section, const QString& key,
                        const QString& defaultValue = QString()) const;
    void WriteSetting(const QString& section, const QString& key, const QString& value);

    int IsReadOnly(const QString& Fn);

    // Change tracking and the search menus (ChangeTracking.cpp).
    void txtClientArea_Change();
    // The text area or a command ran out of memory: says so, once for a burst of failures.
    void txtClientArea_OutOfMemory();
    void DisableSearchMenus();
    // Whether the text is empty, as change tracking asks at every keystroke. A seam on the
    // real path: tests replace it to make change tracking meet an allocation failure.
    std::function<bool()> TextIsEmpty;

    // Enabling rules, run when the menus drop down (MenuEnabling.cpp).
    void mnuFile_Click();
    void mnuEdit_Click();
    void mnuSearch_Click();

    // Startup and closing (Startup.cpp, Closing.cpp).
    void mnuExit_Click();
    void mnuDefaultAppWindowSettings_Click();

    // The window's outer measures, in twips; the position is the frame's top left.
    enum class WindowMeasure { Width, Height, Left, Top };
    double OuterMeasure(WindowMeasure measure) const;
    void SetOuterMeasure(WindowMeasure measure, qint32 twips);
    // The session manager asks the editor to close with the desktop session.
    void CommitSessionData(QSessionManager& manager);

    // Recent files and last folder (FileHistoryCommands.cpp).
    void RefreshFileHistoryMenu();
    void AddToFileHistory(const QString& path);
    void RemoveFromFileHistory(qint16 index);
    void RememberFolder(const QString& folder);
    void SetInitialFolder();
    void mnuClearFileHistory_Click();
    void mnuClearFolderHistory_Click();

    // Saving, loading and New, run by the document session (FileCommands.cpp).
    void mnuSave_Click();
    void mnuSaveAs_Click();
    // Offers to save unsaved changes. False when the user chose to save and the save did not
    // happen: the command that asked then stops.
    bool PromptSaveChanges();
    void mnuNew_Click();
    void mnuOpen_Click();
    // Opens a file dropped from a file manager as Open opens the file chosen in its dialog.
    void OpenDroppedFile(const QString& path);
    void mnuFiles_Click(int index);
    // historyIndex: the recent-files item whose click started the load, if one did.
    void LoadDocument(const QString& path, const QString& title,
                      std::optional<qint16> historyIndex = std::nullopt);

    // Search (SearchCommands.cpp).
    void mnuFind_Click();
    void mnuFindNext_Click();
    void mnuFindReplace_Click();
    void txtClientArea_KeyDown(int KeyCode, int Shift);

    // Edit and Insert (EditCommands.cpp, InsertCommands.cpp).
    void mnuUndo_Click();
    void mnuCut_Click();
    void mnuCopy_Click();
    void mnuPaste_Click();
    void mnuSelectAll_Click();
    void mnuMakeLowerCase_Click();
    void mnuMakeUpperCase_Click();
    void mnuDelete_Click();
    void mnuDateTime_Click();
    void mnuDate_Click();
    void mnuTime_Click();
    void mnuHorizontalLine_Click();
    void mnuHTMLComment_Click();

    // The dialogs of the Options, File and Help menus (DialogCommands.cpp).
    void mnuEditorSettings_Click();
    void mnuProperties_Click();
    void mnuAbout_Click();

    QPointer<frmFind> findDialog;
    QPointer<frmFindReplace> findReplaceDialog;
    QPointer<frmEditorSettings> editorSettingsDialog;
    QPointer<frmProperties> propertiesDialog;
    QPointer<frmAbout> aboutDialog;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The menus' separators, but for the one the recent files show and hide.
    QAction* sep1 = nullptr;
    QAction* sep12 = nullptr;
    QAction* sep2 = nullptr;
    QAction* sep6 = nullptr;
    QAction* sep7 = nullptr;
    QAction* sep9 = nullptr;
    QAction* sep3 = nullptr;
    QAction* sep4 = nullptr;
    QAction* sep11 = nullptr;
    QAction* sep8 = nullptr;

    SettingsStore& settings() const { return store; }
    QString Caption() const;
    void SetCaption(const QString& caption);
    void ShowOutOfMemory();
    void EnableSearchMenus();
    void ApplyEditorSettings();

    // The menu bar from its table of rows, each item connected to its handler.
    void CreateMenus();
    QAction* AddItem(QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& shortcut);
    void AddRecentFileItems(QMenu* menu);
    void ReserveShortcutKeys();
    void ApplyDesignedAppearance();

    // Startup (Startup.cpp) and closing (Closing.cpp).
    void StartupSequence();
    void RestoreWindowPlacement();
    void OpenCommandLineFile();
    static qint32 ValidColor(qint32 value);
    // The closing sequence; sets cancel to keep the window open.
    void Form_Unload(bool& cancel);
    void WriteWindowPlacement();
    bool closingConfirmed = false;
    bool reportingOutOfMemory = false;

    // Another program's change to the bound file, told once the window is active and free of
    // dialogs and questions (FileCommands.cpp).
    void TellFileChange();
    // Recovery (RecoveryOffer.cpp).
    void OfferRecords(RecoveryStore& store);
    void RecoverNamedRecord(RecoveryStore& store, const QByteArray& id);
    // Whether the window may show a recovered document: it shows nothing the user has yet.
    bool MayTakeRecovered() const;
    // Puts the record's document in the window; false, and it says why, when none could be
    // rebuilt.
    bool RecoverInto(ClaimedRecord& claimed);
    void OfferUnfinishedSaves(SaveLeftovers leftovers);
    void OfferUnfinishedSavesOf(const QString& path);
    bool recoveredOne = false;
    void LogShownTexts();

    // A large file declined leaves the focus with the window.
    void TakeFocusIfDeclined(const std::optional<LoadResult>& load);

    // Cut and Copy: puts the selection on the clipboard; false when nothing is selected.
    bool CopySelection();

    // Selects a match of the search and gives the text area the focus.
    void SelectMatch(qsizetype start, qsizetype length);

    // Window geometry (WindowGeometry.cpp).
    // The designed outer size and place, as Default App Window Settings restores them.
    static constexpr qint32 DesignedOuterWidth = 8925;
    static constexpr qint32 DesignedOuterHeight = 6585;
    static constexpr qint32 DesignedLeft = 1770;
    static constexpr qint32 DesignedTop = 765;
    void ApplyDesignedPlacement();
    static QString KeyOf(WindowMeasure measure);
    void ApplyIntendedFrame();
    void KeepOnScreen();
    void CorrectFrameOnceKnown();
    bool PositionsWindows() const;
    QRect intendedFrame; // outer geometry in pixels, as last set
    int frameChecksLeft = 0;

    SettingsStore& store;
    Platform& services;
    FileSystem& fileSystem;
    std::unique_ptr<Document> doc;
    std::unique_ptr<RecentFiles> recentFiles;
    std::unique_ptr<LastFolder> lastFolder;
    DocumentSession* documents = nullptr; // a child of the window
    FileWatch* fileWatch = nullptr;       // a child of the window
    SearchSession* session = nullptr;     // a child of the window
    RecoveryKeeper* recovery = nullptr;   // a child of the window, deleted before the others
};

/*
 * Builds the main window and wires its parts together. The constructor makes the text area first,
 * then the document on it, then the session, search, file watch and recovery keeper that work on
 * these, and last connects their signals. A change of text goes from the text area to the keeper,
 * a document settled in the session ends its record, and a match found by the search is selected.
 * The caption is the window title itself, and settings are read and written under one application
 * name.
 */
#include "app/frmMainForm.h"

#include "app/Caption.h"
#include "app/ClientTextArea.h"
#include "app/FileDrop.h"
#include "app/RecoveryKeeper.h"
#include "dialogs/EditorLook.h"
#include "files/Document.h"
#include "files/DocumentSession.h"
#include "files/FileWatch.h"
#include "files/LastFolder.h"
#include "files/PosixFileSystem.h"
#include "files/RecentFiles.h"
#include "platform/BundledIcon.h"
#include "platform/BusyCursor.h"
#include "search/SearchSession.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QMenuBar>
#include <QProcess>

// Passes the real file system; the other constructor takes any FileSystem, which the document, the
// file watch and RecoverInto then share.
frmMainForm::frmMainForm(SettingsStore& settingsStore, Platform& platformServices, QWidget* parent)
    : frmMainForm(settingsStore, platformServices, RealFileSystem(), parent) {}

frmMainForm::frmMainForm(SettingsStore& settingsStore, Platform& platformServices,
                         FileSystem& files, QWidget* parent)
    : QMainWindow(parent), cdlMain(platformServices), store(settingsStore),
      services(platformServices), fileSystem(files),
      recentFiles(std::make_unique<RecentFiles>(settingsStore)),
      lastFolder(std::make_unique<LastFolder>(settingsStore)) {
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowTitle(QStringLiteral("Tyloran"));
    setWindowIcon(BundledIcon(QStringLiteral("tyloran.svg")));

    txtClientArea = new ClientTextArea(this);
    txtClientArea->setObjectName(QStringLiteral("txtClientArea"));
    setCentralWidget(txtClientArea);
    doc = std::make_unique<Document>(*txtClientArea, files);
    ApplyDesignedAppearance();
    TextIsEmpty = [this] { return txtClientArea->IsEmpty(); };
    documents = new DocumentSession(*doc, services, cdlMain, *recentFiles, *lastFolder, this);
    session = new SearchSession(*txtClientArea, services, this);
    fileWatch = new FileWatch(*doc, files, this);
    documents->WatchWith(*fileWatch);
    // Queued: the question waits for the event that heard the change to end.
    connect(fileWatch, &FileWatch::NoticePending, this, &frmMainForm::TellFileChange,
            Qt::QueuedConnection);
    recovery = new RecoveryKeeper(*doc, *txtClientArea, this);
    // Starts this same program as a separate process that outlives this one. False means that it
    // did not start, which OfferRecords reports to the user.
    StartEditor = [](const QString& commandLine) {
        return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                       QProcess::splitCommand(commandLine));
    };

    CreateMenus();
    // Collects the shortcuts of the actions that exist by now, so it must follow CreateMenus.
    ReserveShortcutKeys();
    ApplyDesignedPlacement();

    connect(txtClientArea, &ClientTextArea::Change, this, &frmMainForm::txtClientArea_Change);
    connect(txtClientArea, &ClientTextArea::KeyDown, this, &frmMainForm::txtClientArea_KeyDown);
    connect(documents, &DocumentSession::Titled, this,
            [this](const QString& title) { SetCaption(DocumentCaption(title, Caption())); });
    connect(documents, &DocumentSession::FileHistoryChanged, this,
            &frmMainForm::RefreshFileHistoryMenu);
    connect(documents, &DocumentSession::WorkBegins, this,
            [this] { BusyCursor::DrawPendingPaints(*this); });
    connect(txtClientArea, &TextView::SliceChanged, recovery, &RecoveryKeeper::Changed);
    connect(txtClientArea, &TextView::ReplacedEach, recovery, &RecoveryKeeper::ReplacedEach);
    // Settled and AboutToLoad are connected directly, not queued: the keeper has dropped its
    // record, or the user has answered, before the session goes on from its signal.
    connect(documents, &DocumentSession::Settled, recovery, &RecoveryKeeper::Settled);
    connect(documents, &DocumentSession::AboutToLoad, this, &frmMainForm::OfferUnfinishedSavesOf);
    connect(session, &SearchSession::MatchFound, this, &frmMainForm::SelectMatch);
    connect(session, &SearchSession::FindNextEnabledChanged, mnuFindNext, &QAction::setEnabled);
    // Queued: the failure may come from inside a paint, where no box may be shown.
    connect(txtClientArea, &ClientTextArea::OutOfMemory, this,
            &frmMainForm::txtClientArea_OutOfMemory, Qt::QueuedConnection);
    new FileDrop(*this);
    LogShownTexts();
}

void frmMainForm::LogShownTexts() {
    // For the kill test (tools/kill-test.py): each text the window shows, by the wall clock, so
    // that a recovered text can be checked against those of the last second. Off unless set.
    const QString log = qEnvironmentVariable("TYLORAN_TEXT_LOG");
    if (log.isEmpty())
        return;
    // Each line is the time in milliseconds, a space and the 40 hex digits of the text's SHA-1.
    // The file is opened and closed for each line, so that the lines written survive when the
    // process is killed. The path is captured by value because the lambda outlives this function.
    const auto write = [this, log] {
        QFile file(log);
        if (!file.open(QIODevice::Append))
            return;
        file.write(
            QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' +
            QCryptographicHash::hash(txtClientArea->Text().toUtf8(), QCryptographicHash::Sha1)
                .toHex() +
            '\n');
    };
    connect(txtClientArea, &TextView::Change, this, write);
}

// The keeper is a child of the window, and left to the base class it would go only after doc, a
// member it refers to. Deleting it here also takes it off the window's list of children, so it is
// not deleted twice.
frmMainForm::~frmMainForm() {
    // Its record may read the text area's text as it lets go.
    delete recovery;
}

void frmMainForm::ApplyDesignedAppearance() {
    ApplyEditorLook(*txtClientArea, DefaultEditorLook());
}

// The search goes through nested children, so actions inside menus count too; those without a
// shortcut are skipped.
void frmMainForm::ReserveShortcutKeys() {
    QList<QKeySequence> keys;
    for (const QAction* action : findChildren<QAction*>())
        if (!action->shortcut().isEmpty())
            keys.append(action->shortcut());
    txtClientArea->SetReservedShortcuts(keys);
}

// Reads under the application name that Form_Load erases, so that a value read after that falls
// back to its default.
QString frmMainForm::ReadSetting(const QString& section, const QString& key,
                                 const QString& defaultValue) const {
    return store.ReadSetting(Settings::Application, section, key, defaultValue);
}

void frmMainForm::WriteSetting(const QString& section, const QString& key, const QString& value) {
    store.WriteSetting(Settings::Application, section, key, value);
}

QString frmMainForm::Caption() const {
    return windowTitle();
}

// The title set here is what Caption returns, and DocumentCaption and UntitledCaption are given it
// as the old caption when the next one is made.
void frmMainForm::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

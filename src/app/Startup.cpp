/*
 * Brings the window from its designed state to the user's: file dialog, empty document, file
 * history, placement, the command line's file, then font and colours. Stored values are checked as
 * they are applied, and one the window cannot take throws. Form_Load answers a first failure by
 * erasing the settings and running StartupSequence once more; a second failure is let pass.
 */
#include "app/ClientTextArea.h"
#include "app/CommandLine.h"
#include "app/WindowPlacement.h"
#include "app/frmMainForm.h"
#include "files/Document.h"
#include "files/RecentFiles.h"
#include "platform/ColorValue.h"
#include "platform/EditorFont.h"
#include "platform/Failure.h"
#include "platform/FileSystemObject.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "settings/Conversions.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <new>

namespace {

const QString FileFilter = QStringLiteral("Text Files (*.txt)|*.txt|HTML Files (*.htm)|*.htm|"
                                          "HTML Files (*.html)|*.html|All files (*.*)|*.*");

const QString StartupErrorText =
    QStringLiteral("An unusual and unexpected error occured while starting up the application.") +
    QStringLiteral("\r\n") +
    QStringLiteral(
        "The application will load, however all your personalized settings will be deleted.") +
    QStringLiteral("\r\n") + QStringLiteral("Sorry for the trouble");

// Font sizes the text area takes, in points.
constexpr float SmallestFontSize = 1;
constexpr float LargestFontSize = 1638;

} // namespace

void frmMainForm::Form_Load() {
    try {
        StartupSequence();
        return;
    } catch (const Failure&) {
    } catch (const std::bad_alloc&) {
    }
    services.ShowMessage(StartupErrorText, QStringLiteral("Error Starting Application"),
                         MessageStyle::Critical);
    // Erased before the second run, which then works from the defaults handed to ReadSetting and
    // does not meet the same bad value again.
    store.EraseSettings(Settings::Application);
    // What the failed run applied of the erased settings goes too.
    ApplyDesignedAppearance();
    // Asks before it resets the placement. On No the window stays as the failed run left it, and
    // the second run takes those measures as its defaults.
    mnuDefaultAppWindowSettings_Click();
    try {
        StartupSequence();
    } catch (const Failure&) {
        // Settings are gone, so this can only be a fault of the moment; the window comes up
        // with whatever the steps reached, on its designed font and colours.
    } catch (const std::bad_alloc&) {
    }
}

// The order counts. The new document comes before the command line's file, so that the file is
// what stays open. Font and colours come last, so a bad one throws after the file was loaded, and
// the second run opens it again.
void frmMainForm::StartupSequence() {
    cdlMain.Filter = FileFilter;
    cdlMain.Flags = CommonDialog::OverwritePrompt;
    cdlMain.Flags |= CommonDialog::FileMustExist;
    cdlMain.Flags |= CommonDialog::HideReadOnly;
    SetInitialFolder();
    mnuNew_Click();
    document().SetModified(false);
    recentFiles->ScanNextHistorySlot();
    RefreshFileHistoryMenu();
    RestoreWindowPlacement();
    OpenCommandLineFile();
    ApplyEditorSettings();
}

void frmMainForm::RestoreWindowPlacement() {
    const QString stateText = ReadSetting(Settings::WindowState, Settings::State,
                                          QString::number(StoredWindowState(windowState())));
    // Measures apply to the normal frame; a minimised or maximised state is taken after them,
    // since sizing a window makes it normal again.
    const Qt::WindowStates state =
        stateText.isEmpty() ? windowState() : WindowStateOf(ToInteger16(stateText));
    // The state is read above this call because its default is the window's current state, which
    // is reset here.
    setWindowState(Qt::WindowNoState);
    for (const WindowMeasure measure :
         {WindowMeasure::Width, WindowMeasure::Height, WindowMeasure::Left, WindowMeasure::Top}) {
        // The default is the current measure, so a missing setting leaves the window as it is; an
        // empty one is skipped.
        const QString text = ReadSetting(Settings::WindowState, KeyOf(measure),
                                         QString::number(OuterMeasure(measure)));
        if (!text.isEmpty())
            SetOuterMeasure(measure, ToInteger32(text));
    }
    // The frame is complete only after all four measures; checked earlier, a half-restored one
    // could be moved for nothing.
    KeepOnScreen();
    setWindowState(state);
}

void frmMainForm::OpenCommandLineFile() {
    // A command line that names a record is left to OfferLeftBehind, which reads the same string.
    if (CommandLine.isEmpty() || RecordOfCommandLine(CommandLine))
        return;
    const CommandLineFile file = FileOfCommandLine(CommandLine, FileSystemObject::CurrentFolder());
    if (file.Path.isEmpty())
        return;
    LoadDocument(file.Path, file.Title);
    RememberFolder(file.Folder);
}

// The size is read only when there is a face, and the foreground only when there is a background.
// A throw part way leaves the earlier values applied, which is why Form_Load goes back to the
// designed look.
void frmMainForm::ApplyEditorSettings() {
    const QString face = ReadSetting(Settings::Font, Settings::Face);
    if (!face.isEmpty()) {
        if (!IsAcceptedFontName(face))
            throw MakeFailure(ErrorNumber::InvalidPropertyValue);
        txtClientArea->SetFontName(face);
        const float size = ToSingle(ReadSetting(Settings::Font, Settings::Size));
        // Written as a negated range so that NaN, for which the comparisons are false, is refused
        // too. The limits 1 and 1638 themselves pass.
        if (!(size >= SmallestFontSize && size <= LargestFontSize))
            throw MakeFailure(ErrorNumber::InvalidPropertyValue);
        txtClientArea->SetFontSize(size);
    }
    const QString back = ReadSetting(Settings::Color, Settings::Back);
    if (!back.isEmpty()) {
        txtClientArea->SetBackColor(ValidColor(ToColorValue(back)));
        txtClientArea->SetForeColor(
            ValidColor(ToColorValue(ReadSetting(Settings::Color, Settings::Fore))));
    }
}

// Hands the value back so that it can be checked inside the setter's argument: a bad colour throws
// before the setter runs.
qint32 frmMainForm::ValidColor(qint32 value) {
    if (!IsValidColorValue(value))
        throw MakeFailure(ErrorNumber::InvalidPropertyValue);
    return value;
}

void frmMainForm::mnuDefaultAppWindowSettings_Click() {
    const int answer = services.ShowMessage(
        QStringLiteral("Do you want to restore the default app window settings (width, height, "
                       "position etc.)?"),
        QStringLiteral("Apply Default Settings"), MessageStyle::YesNo | MessageStyle::Question);
    if (answer != Answer::Yes)
        return;
    setWindowState(Qt::WindowNoState);
    ApplyDesignedPlacement();
}

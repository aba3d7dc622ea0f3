/*
 * Lets the user pick a font and two colours, preview them, and then store them and apply them to
 * the editor. The dialog's own boxes hold the working look: ReadFromEditor or the defaults fill
 * them through ShowLook, the font and colour dialogs change them, and WorkingLook reads them back.
 * UpdatePreview copies them to the sample after each such change. Only cmdApply_Click carries them
 * further, to the settings store and the text area. Closing passes through done, which returns the
 * focus to the editor.
 */
#include "dialogs/frmEditorSettings.h"

#include "dialogs/DesignedLayout.h"
#include "dialogs/NamedControl.h"
#include "platform/BundledIcon.h"
#include "platform/EditorFont.h"
#include "platform/Failure.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "settings/Conversions.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "text/TextView.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// Both the editor's size and a size picked in the font dialog pass through here, so the size box
// shows them in the same form.
QString FontSizeText(float points) {
    return SingleToText(points);
}

// Colours are stored as decimal numbers: 0xFF00 becomes "65280". Whatever reads these entries has
// to expect that form.
QList<StoredSetting> StoredSettingsOf(const EditorLook& look) {
    return {{Settings::Font, Settings::Face, look.Face},
            {Settings::Font, Settings::Size, look.Size},
            {Settings::Color, Settings::Back, QString::number(look.Back)},
            {Settings::Color, Settings::Fore, QString::number(look.Fore)}};
}

namespace {
// The designed client area, in twips.
constexpr double ClientWidth = 5655;
// The button row ends at 3840 + 375 = 4215 down and 4440 + 1095 = 5535 across, which leaves a
// margin of 120 twips on both sides.
constexpr double ClientHeight = 4335;

// A box the user can neither edit nor focus: only the dialog's buttons change what it holds.
template <typename Box> Box* DisplayOnly(Box* box) {
    box->setEnabled(false);
    return box;
}
} // namespace

frmEditorSettings::frmEditorSettings(QWidget& mainForm, TextView& textArea, SettingsStore& settings,
                                     Platform& services)
    : QDialog(&mainForm), cdlEditorSettings(services), owner(mainForm), editor(textArea),
      store(settings), platform(services) {
    setObjectName(QStringLiteral("frmEditorSettings"));
    setWindowTitle(QStringLiteral("Editor Settings"));
    setWindowIcon(BundledIcon(QStringLiteral("editorsettings.svg")));
    // The order matters: ConnectControls and Form_Load use the controls that CreateControls makes.
    CreateControls();
    ConnectControls();
    Form_Load();
}

void frmEditorSettings::CreateControls() {
    DesignedLayout layout(*this, DesignedFrame::Resizable);
    Label5 = layout.Place(
        Named(new QLabel(QStringLiteral("Preview of Settings (excluding font-size):"), this),
              "Label5"),
        360, 300, 3255, 255, Fit::Caption);
    txtSample = Named(new ColorTextBox(this), "txtSample");
    txtSample->setText(QStringLiteral("Sample Text"));
    txtSample->setAlignment(Qt::AlignCenter);
    txtSample->setReadOnly(true);
    layout.Place(txtSample, 3840, 240, 1695, 315, Fit::Scrolls);
    CreateFontFrame(layout);
    CreateColorFrame(layout);

    cmdApply = layout.Place(
        Named(new QPushButton(QStringLiteral("&Apply New Settings"), this), "cmdApply"), 840, 3840,
        1815, 375, Fit::Caption);
    // Makes Enter apply the settings.
    cmdApply->setDefault(true);
    cmdDefault =
        layout.Place(Named(new QPushButton(QStringLiteral("Restore &Default"), this), "cmdDefault"),
                     2760, 3840, 1575, 375, Fit::Caption);
    cmdCancel = layout.Place(Named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel"),
                             4440, 3840, 1095, 375, Fit::Caption);
    cmdApply->setFocus();
    layout.Apply(ClientWidth, ClientHeight);
}

// A frame takes no part in the zoom: the controls inside it fit their own content.
void frmEditorSettings::CreateFontFrame(DesignedLayout& layout) {
    // The controls below have the frame as parent, so their positions count from the frame's
    // corner, not the window's.
    framFont = layout.Place(Named(new QGroupBox(QStringLiteral("Font"), this), "framFont"), 120,
                            840, 5415, 1235, Fit::Values);
    Label1 = layout.Place(Named(new QLabel(QStringLiteral("Font Face:"), framFont), "Label1"), 240,
                          550, 975, 255, Fit::Caption);
    txtFontFace = layout.Place(DisplayOnly(Named(new QLineEdit(framFont), "txtFontFace")), 1200,
                               520, 1935, 285, Fit::Scrolls);
    Label2 = layout.Place(Named(new QLabel(QStringLiteral("Size:"), framFont), "Label2"), 3360, 555,
                          495, 255, Fit::Caption);
    txtFontSize = layout.Place(DisplayOnly(Named(new QLineEdit(framFont), "txtFontSize")), 3960,
                               520, 495, 285, Fit::Scrolls);
    cmdShowFont =
        layout.Place(Named(new QPushButton(QStringLiteral("..."), framFont), "cmdShowFont"), 4560,
                     520, 495, 285, Fit::Caption);
}

void frmEditorSettings::CreateColorFrame(DesignedLayout& layout) {
    framColor = layout.Place(Named(new QGroupBox(QStringLiteral("Color"), this), "framColor"), 120,
                             2280, 5415, 1455, Fit::Values);
    Label3 =
        layout.Place(Named(new QLabel(QStringLiteral("Background Color:"), framColor), "Label3"),
                     240, 480, 1575, 255, Fit::Caption);
    // The colour is held as the box's background, not as text; BrowseColor, UpdatePreview and
    // WorkingLook read it from there.
    txtBackgroundColor =
        layout.Place(DisplayOnly(Named(new ColorTextBox(framColor), "txtBackgroundColor")), 1920,
                     480, 1215, 285, Fit::Scrolls);
    Label4 =
        layout.Place(Named(new QLabel(QStringLiteral("Foreground Color:"), framColor), "Label4"),
                     240, 840, 1455, 255, Fit::Caption);
    txtForegroundColor =
        layout.Place(DisplayOnly(Named(new ColorTextBox(framColor), "txtForegroundColor")), 1920,
                     840, 1215, 285, Fit::Scrolls);
    // On the window, over the frame, level with the two colour rows.
    cmdBrowseBC = layout.Place(Named(new QPushButton(QStringLiteral("..."), this), "cmdBrowseBC"),
                               3360, 2760, 495, 285, Fit::Caption);
    cmdBrowseFC = layout.Place(Named(new QPushButton(QStringLiteral("..."), this), "cmdBrowseFC"),
                               3360, 3120, 495, 285, Fit::Caption);
    // Rows inside the frame count from its top at 2280, so the boxes at 480 and 840 lie at 2760
    // and 3120 on the window, where these buttons stand. They are siblings of the frame, and
    // raising them keeps them above it whatever the order of creation.
    cmdBrowseBC->raise();
    cmdBrowseFC->raise();
}

void frmEditorSettings::ConnectControls() {
    // Handlers run on this dialog, which is also the connection's context, so the connections end
    // with it.
    const auto on = [this](QPushButton* button, void (frmEditorSettings::*handler)()) {
        connect(button, &QPushButton::clicked, this, handler);
    };
    on(cmdShowFont, &frmEditorSettings::cmdShowFont_Click);
    on(cmdBrowseBC, &frmEditorSettings::cmdBrowseBC_Click);
    on(cmdBrowseFC, &frmEditorSettings::cmdBrowseFC_Click);
    on(cmdDefault, &frmEditorSettings::cmdDefault_Click);
    on(cmdApply, &frmEditorSettings::cmdApply_Click);
    on(cmdCancel, &frmEditorSettings::cmdCancel_Click);
}

// The preview is drawn from the boxes, so they must be filled first.
void frmEditorSettings::Form_Load() {
    ReadFromEditor();
    UpdatePreview();
}

void frmEditorSettings::done(int result) {
    // The base class hides the dialog and sets the result first; only then is the focus handed
    // back to the main window.
    QDialog::done(result);
    Form_Unload();
}

void frmEditorSettings::Form_Unload() {
    // A hidden or minimised main window cannot take the focus; it is then left alone.
    if (!owner.isVisible() || owner.isMinimized())
        return;
    // Keyboard input reaches a focused widget only in the active window, so the window is
    // activated as well as the editor focused.
    owner.activateWindow();
    editor.setFocus();
}

void frmEditorSettings::cmdShowFont_Click() {
    cdlEditorSettings.Flags = CommonDialog::BothFonts;
    // The dialog opens on the working font, as users expect.
    cdlEditorSettings.FontName = txtFontFace->text();
    // toFloat reads a decimal point in any locale, so "10.5" gives 10.5, and it yields 0 for text
    // that is no number.
    cdlEditorSettings.FontSize = txtFontSize->text().toFloat();
    // The choice comes back in the same properties that were set above. If ShowFont returns false,
    // the boxes keep their text.
    if (cdlEditorSettings.ShowFont()) {
        txtFontFace->setText(cdlEditorSettings.FontName);
        txtFontSize->setText(FontSizeText(cdlEditorSettings.FontSize));
    }
    UpdatePreview();
}

void frmEditorSettings::cmdBrowseBC_Click() {
    BrowseColor(*txtBackgroundColor);
}

void frmEditorSettings::cmdBrowseFC_Click() {
    BrowseColor(*txtForegroundColor);
}

// Serves both swatches: the chosen colour becomes the background of the box passed in, even for
// the foreground colour.
void frmEditorSettings::BrowseColor(ColorTextBox& swatch) {
    // The dialog opens on the swatch's colour, as users expect.
    cdlEditorSettings.Color = swatch.BackColor();
    if (cdlEditorSettings.ShowColor())
        swatch.SetBackColor(cdlEditorSettings.Color);
    UpdatePreview();
}

void frmEditorSettings::cmdDefault_Click() {
    const int answer = platform.ShowMessage(
        QStringLiteral("Do you want to change the font/background settings to the defaults?"),
        QStringLiteral("Restore Default"), MessageStyle::YesNo + MessageStyle::Question);
    if (answer != Answer::Yes)
        return;
    // Only the boxes and the preview change here. The store and the editor keep their look until
    // Apply, so Cancel still drops the defaults.
    ShowLook(DefaultEditorLook());
    UpdatePreview();
}

void frmEditorSettings::cmdApply_Click() {
    // Both steps take the look from the same boxes, so the stored and the applied look agree. A
    // Failure in the first step skips the second, and accept() closes the dialog in either case.
    try {
        StoreSettings();
        ApplyToEditor();
    } catch (const Failure&) {
        // The size text is always the program's own number; nothing is left to report.
    }
    accept();
}

// Ends in done like Apply, but without touching the store or the editor's look.
void frmEditorSettings::cmdCancel_Click() {
    reject();
}

void frmEditorSettings::ReadFromEditor() {
    // The values are positional: face, size, background, foreground, the same order as in
    // WorkingLook.
    ShowLook({editor.FontName(), FontSizeText(editor.FontSize()), editor.BackColor(),
              editor.ForeColor()});
}

void frmEditorSettings::UpdatePreview() {
    // The face and the colours, never the size.
    txtSample->setFont(EditorFont(txtFontFace->text(), float(txtSample->font().pointSizeF())));
    txtSample->SetBackColor(txtBackgroundColor->BackColor());
    // The foreground swatch shows its colour as a background; here it becomes the sample's text
    // colour.
    txtSample->SetForeColor(txtForegroundColor->BackColor());
}

void frmEditorSettings::StoreSettings() {
    for (const StoredSetting& entry : StoredSettingsOf(WorkingLook()))
        store.WriteSetting(Settings::Application, entry.Section, entry.Key, entry.Text);
}

void frmEditorSettings::ApplyToEditor() {
    ApplyEditorLook(editor, WorkingLook());
}

EditorLook frmEditorSettings::WorkingLook() const {
    return {txtFontFace->text(), txtFontSize->text(), txtBackgroundColor->BackColor(),
            txtForegroundColor->BackColor()};
}

// Does not refresh the sample; callers follow it with UpdatePreview.
void frmEditorSettings::ShowLook(const EditorLook& look) {
    txtFontFace->setText(look.Face);
    txtFontSize->setText(look.Size);
    txtBackgroundColor->SetBackColor(look.Back);
    txtForegroundColor->SetBackColor(look.Fore);
}

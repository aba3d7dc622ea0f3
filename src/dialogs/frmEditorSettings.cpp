#include "dialogs/frmEditorSettings.h"

#include "app/ClientTextArea.h"
#include "app/OwnedDialog.h"
#include "app/frmMainForm.h"
#include "platform/BundledIcon.h"
#include "platform/ColorValue.h"
#include "platform/Failure.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "platform/Twips.h"
#include "settings/Conversions.h"
#include "settings/SettingsKeys.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

EditorLook DefaultEditorLook() {
    return {QStringLiteral("Fixedsys"), QStringLiteral("9"),
            SystemColorValue(SystemColor::WindowBackground),
            SystemColorValue(SystemColor::WindowText)};
}

QString FontSizeText(float points) {
    return SingleToText(points);
}

QList<StoredSetting> StoredSettingsOf(const EditorLook& look) {
    return {{Settings::Font, Settings::Face, look.Face},
            {Settings::Font, Settings::Size, look.Size},
            {Settings::Color, Settings::Back, QString::number(look.Back)},
            {Settings::Color, Settings::Fore, QString::number(look.Fore)}};
}

namespace {
// The designed client area, in twips.
constexpr double ClientWidth = 5655;
constexpr double ClientHeight = 4335;

QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A box the user can neither edit nor focus: only the dialog's buttons change what it holds.
template <typename Box> Box* NewDisplayBox(QWidget* parent, const char* name) {
    auto* box = new Box(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEnabled(false);
    return box;
}
} // namespace

frmEditorSettings::frmEditorSettings(frmMainForm& mainForm)
    : QDialog(&mainForm), cdlEditorSettings(mainForm.platform()), owner(mainForm),
      dpi(LogicalDpi(&mainForm)) {
    setObjectName(QStringLiteral("frmEditorSettings"));
    setWindowTitle(QStringLiteral("Editor Settings"));
    setWindowIcon(BundledIcon(QStringLiteral("editorsettings.svg")));
    // A resizable frame with a close box, without minimise and maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    CreateControls();
    ApplyPlaces();
    ConnectControls();
    Form_Load();
}

void frmEditorSettings::Place(QWidget* control, double left, double top, double width,
                              double height) {
    places.append({control, QRectF(left, top, width, height)});
}

double frmEditorSettings::FitScale() const {
    // The places were designed for a smaller font than most desktops use; rather than cut
    // captions, the whole layout grows evenly, so that every control keeps its neighbours.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int buttonMargin = style()->pixelMetric(QStyle::PM_ButtonMargin);
    double fit = 1;
    for (const DesignedPlace& place : places) {
        const QFontMetrics metrics = place.Control->fontMetrics();
        const double width = place.Twips.width() * dpi / TwipsPerInch;
        const double height = place.Twips.height() * dpi / TwipsPerInch;
        if (const auto* label = qobject_cast<QLabel*>(place.Control))
            fit = std::max(fit, metrics.horizontalAdvance(label->text()) / width);
        else if (const auto* button = qobject_cast<QPushButton*>(place.Control))
            fit = std::max(fit, (metrics.horizontalAdvance(QString(button->text()).remove('&')) +
                                 2 * (buttonMargin + frame)) /
                                    width);
        else if (qobject_cast<QLineEdit*>(place.Control))
            fit = std::max(fit, (metrics.height() + 2 * frame) / height);
    }
    return fit;
}

void frmEditorSettings::ApplyPlaces() {
    scale = FitScale();
    const auto pixels = [this](double twips) { return TwipsToPixels(twips * scale, dpi); };
    for (const DesignedPlace& place : places) {
        const QRectF& t = place.Twips;
        place.Control->setGeometry(pixels(t.x()), pixels(t.y()), pixels(t.width()),
                                   pixels(t.height()));
    }
    resize(pixels(ClientWidth), pixels(ClientHeight));
}

void frmEditorSettings::CreateControls() {
    Label5 = NewLabel(this, "Label5", QStringLiteral("Preview of Settings (excluding font-size):"));
    Place(Label5, 360, 300, 3255, 255);
    txtSample = new ColorTextBox(this);
    txtSample->setObjectName(QStringLiteral("txtSample"));
    txtSample->setText(QStringLiteral("Sample Text"));
    txtSample->setAlignment(Qt::AlignCenter);
    txtSample->setReadOnly(true);
    Place(txtSample, 3840, 240, 1695, 315);

    framFont = new QGroupBox(QStringLiteral("Font"), this);
    framFont->setObjectName(QStringLiteral("framFont"));
    Place(framFont, 120, 840, 5415, 1235);
    Label1 = NewLabel(framFont, "Label1", QStringLiteral("Font Face:"));
    Place(Label1, 240, 550, 975, 255);
    txtFontFace = NewDisplayBox<QLineEdit>(framFont, "txtFontFace");
    Place(txtFontFace, 1200, 520, 1935, 285);
    Label2 = NewLabel(framFont, "Label2", QStringLiteral("Size:"));
    Place(Label2, 3360, 555, 495, 255);
    txtFontSize = NewDisplayBox<QLineEdit>(framFont, "txtFontSize");
    Place(txtFontSize, 3960, 520, 495, 285);
    cmdShowFont = NewButton(framFont, "cmdShowFont", QStringLiteral("..."));
    Place(cmdShowFont, 4560, 520, 495, 285);

    framColor = new QGroupBox(QStringLiteral("Color"), this);
    framColor->setObjectName(QStringLiteral("framColor"));
    Place(framColor, 120, 2280, 5415, 1455);
    Label3 = NewLabel(framColor, "Label3", QStringLiteral("Background Color:"));
    Place(Label3, 240, 480, 1575, 255);
    txtBackgroundColor = NewDisplayBox<ColorTextBox>(framColor, "txtBackgroundColor");
    Place(txtBackgroundColor, 1920, 480, 1215, 285);
    Label4 = NewLabel(framColor, "Label4", QStringLiteral("Foreground Color:"));
    Place(Label4, 240, 840, 1455, 255);
    txtForegroundColor = NewDisplayBox<ColorTextBox>(framColor, "txtForegroundColor");
    Place(txtForegroundColor, 1920, 840, 1215, 285);
    // On the window, over the frame, level with the two colour rows.
    cmdBrowseBC = NewButton(this, "cmdBrowseBC", QStringLiteral("..."));
    Place(cmdBrowseBC, 3360, 2760, 495, 285);
    cmdBrowseFC = NewButton(this, "cmdBrowseFC", QStringLiteral("..."));
    Place(cmdBrowseFC, 3360, 3120, 495, 285);
    cmdBrowseBC->raise();
    cmdBrowseFC->raise();

    cmdApply = NewButton(this, "cmdApply", QStringLiteral("&Apply New Settings"));
    Place(cmdApply, 840, 3840, 1815, 375);
    cmdApply->setDefault(true);
    cmdDefault = NewButton(this, "cmdDefault", QStringLiteral("Restore &Default"));
    Place(cmdDefault, 2760, 3840, 1575, 375);
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("&Cancel"));
    Place(cmdCancel, 4440, 3840, 1095, 375);
    cmdApply->setFocus();
}

void frmEditorSettings::ConnectControls() {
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

void frmEditorSettings::Form_Load() {
    ReadFromEditor();
    UpdatePreview();
}

void frmEditorSettings::done(int result) {
    QDialog::done(result);
    Form_Unload();
}

void frmEditorSettings::Form_Unload() {
    // A hidden or minimised main window cannot take the focus; it is then left alone.
    if (!owner.isVisible() || owner.isMinimized())
        return;
    owner.activateWindow();
    owner.txtClientArea->setFocus();
}

void frmEditorSettings::cmdShowFont_Click() {
    cdlEditorSettings.Flags = CommonDialog::BothFonts;
    // The dialog opens on the working font, as users expect.
    cdlEditorSettings.FontName = txtFontFace->text();
    cdlEditorSettings.FontSize = txtFontSize->text().toFloat();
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

void frmEditorSettings::BrowseColor(ColorTextBox& swatch) {
    // The dialog opens on the swatch's colour, as users expect.
    cdlEditorSettings.Color = swatch.BackColor();
    if (cdlEditorSettings.ShowColor())
        swatch.SetBackColor(cdlEditorSettings.Color);
    UpdatePreview();
}

void frmEditorSettings::cmdDefault_Click() {
    const int answer = owner.platform().ShowMessage(
        QStringLiteral("Do you want to change the font/background settings to the defaults?"),
        QStringLiteral("Restore Default"), MessageStyle::YesNo + MessageStyle::Question);
    if (answer != Answer::Yes)
        return;
    ShowLook(DefaultEditorLook());
    UpdatePreview();
}

void frmEditorSettings::cmdApply_Click() {
    try {
        StoreSettings();
        ApplyToEditor();
    } catch (const Failure&) {
        // The size text is always the program's own number; nothing is left to report.
    }
    accept();
}

void frmEditorSettings::cmdCancel_Click() {
    reject();
}

void frmEditorSettings::ReadFromEditor() {
    const ClientTextArea& area = *owner.txtClientArea;
    ShowLook({area.FontName(), FontSizeText(area.FontSize()), area.BackColor(), area.ForeColor()});
}

void frmEditorSettings::UpdatePreview() {
    // The face and the colours, never the size.
    txtSample->setFont(EditorFont(txtFontFace->text(), float(txtSample->font().pointSizeF())));
    txtSample->SetBackColor(txtBackgroundColor->BackColor());
    txtSample->SetForeColor(txtForegroundColor->BackColor());
}

void frmEditorSettings::StoreSettings() {
    for (const StoredSetting& entry : StoredSettingsOf(WorkingLook()))
        owner.WriteSetting(entry.Section, entry.Key, entry.Text);
}

void frmEditorSettings::ApplyToEditor() {
    const EditorLook look = WorkingLook();
    ClientTextArea& area = *owner.txtClientArea;
    area.SetFontName(look.Face);
    area.SetFontSize(ToSingle(look.Size));
    area.SetBackColor(look.Back);
    area.SetForeColor(look.Fore);
}

EditorLook frmEditorSettings::WorkingLook() const {
    return {txtFontFace->text(), txtFontSize->text(), txtBackgroundColor->BackColor(),
            txtForegroundColor->BackColor()};
}

void frmEditorSettings::ShowLook(const EditorLook& look) {
    txtFontFace->setText(look.Face);
    txtFontSize->setText(look.Size);
    txtBackgroundColor->SetBackColor(look.Back);
    txtForegroundColor->SetBackColor(look.Fore);
}

void frmMainForm::mnuEditorSettings_Click() {
    ShowOwnedDialog(editorSettingsDialog, *this);
}

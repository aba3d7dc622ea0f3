#pragma once

#include "dialogs/ColorTextBox.h"
#include "dialogs/EditorLook.h"
#include "platform/CommonDialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPointer>

class QGroupBox;
class QLabel;
class DesignedLayout;
class Platform;
class QPushButton;
class SettingsStore;
class TextView;

// The text of a font size as the dialog shows and stores it: "9", "10.5".
QString FontSizeText(float points);

struct StoredSetting {
    QString Section;
    QString Key;
    QString Text;
};
// The four entries that keep a look in the settings store, in the order they are written.
QList<StoredSetting> StoredSettingsOf(const EditorLook& look);

// The Editor Settings dialog: chooses, previews, stores and applies the text area's font and
// colours. Owned by the main window and modeless; it keeps nothing between openings.
class frmEditorSettings : public QDialog {
    Q_OBJECT
public:
    // The look is read from and applied to editor, the main window's text area, and stored in
    // store; the dialogs and questions go through platform. All of them outlive the dialog.
    frmEditorSettings(QWidget& owner, TextView& editor, SettingsStore& store, Platform& platform);

    QLabel* Label5 = nullptr;
    ColorTextBox* txtSample = nullptr;
    QGroupBox* framFont = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtFontFace = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtFontSize = nullptr;
    QPushButton* cmdShowFont = nullptr;
    QGroupBox* framColor = nullptr;
    QLabel* Label3 = nullptr;
    ColorTextBox* txtBackgroundColor = nullptr;
    QLabel* Label4 = nullptr;
    ColorTextBox* txtForegroundColor = nullptr;
    QPushButton* cmdBrowseBC = nullptr;
    QPushButton* cmdBrowseFC = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdDefault = nullptr;
    QPushButton* cmdCancel = nullptr;
    CommonDialog cdlEditorSettings;

    // Every way of closing passes here: Apply, Cancel, Esc and the close box.
    void done(int result) override;

private:
    void CreateControls();
    // The face and size with the font dialog's button.
    void CreateFontFrame(DesignedLayout& layout);
    // The two colours with their colour dialogs' buttons.
    void CreateColorFrame(DesignedLayout& layout);
    void ConnectControls();

    void Form_Load();
    void Form_Unload();
    void cmdShowFont_Click();
    void cmdBrowseBC_Click();
    void cmdBrowseFC_Click();
    void cmdDefault_Click();
    void cmdApply_Click();
    void cmdCancel_Click();

    void ReadFromEditor();
    void UpdatePreview();
    void StoreSettings();
    void ApplyToEditor();

    EditorLook WorkingLook() const;
    void ShowLook(const EditorLook& look);
    void BrowseColor(ColorTextBox& swatch);

    QWidget& owner;
    TextView& editor;
    SettingsStore& store;
    Platform& platform;
};

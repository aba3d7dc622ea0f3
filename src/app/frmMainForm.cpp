#include "app/frmMainForm.h"

#include "app/ClientTextArea.h"
#include "app/FileDrop.h"
#include "files/Document.h"
#include "files/PosixFileSystem.h"
#include "platform/ColorValue.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QIcon>
#include <QMenuBar>

frmMainForm::frmMainForm(SettingsStore& settingsStore, Platform& platformServices, QWidget* parent)
    : frmMainForm(settingsStore, platformServices, RealFileSystem(), parent) {}

frmMainForm::frmMainForm(SettingsStore& settingsStore, Platform& platformServices,
                         FileSystem& files, QWidget* parent)
    : QMainWindow(parent), cdlMain(platformServices), store(settingsStore),
      services(platformServices) {
    Q_INIT_RESOURCE(tyloran);
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowTitle(QStringLiteral("Tyloran"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tyloran.svg")));

    txtClientArea = new ClientTextArea(this);
    txtClientArea->setObjectName(QStringLiteral("txtClientArea"));
    setCentralWidget(txtClientArea);
    doc = std::make_unique<Document>(*txtClientArea, files);
    ApplyDesignedAppearance();
    TextIsEmpty = [this] { return txtClientArea->IsEmpty(); };

    CreateMenus();
    ConnectMenuCommands();
    ReserveShortcutKeys();
    SetOuterMeasure(WindowMeasure::Width, DesignedOuterWidth);
    SetOuterMeasure(WindowMeasure::Height, DesignedOuterHeight);
    SetOuterMeasure(WindowMeasure::Left, DesignedLeft);
    SetOuterMeasure(WindowMeasure::Top, DesignedTop);

    connect(txtClientArea, &QPlainTextEdit::textChanged, this, &frmMainForm::txtClientArea_Change);
    connect(txtClientArea, &ClientTextArea::KeyDown, this, &frmMainForm::txtClientArea_KeyDown);
    new FileDrop(*this);
}

frmMainForm::~frmMainForm() = default;

void frmMainForm::ApplyDesignedAppearance() {
    txtClientArea->setFont(EditorFont(QStringLiteral("Fixedsys"), 9));
    txtClientArea->SetBackColor(SystemColorValue(SystemColor::WindowBackground));
    txtClientArea->SetForeColor(SystemColorValue(SystemColor::WindowText));
}

void frmMainForm::ReserveShortcutKeys() {
    QList<QKeySequence> keys;
    for (const QAction* action : findChildren<QAction*>())
        if (!action->shortcut().isEmpty())
            keys.append(action->shortcut());
    txtClientArea->SetReservedShortcuts(keys);
}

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

void frmMainForm::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

#include "app/frmMainForm.h"

#include "app/ClientTextArea.h"
#include "platform/Twips.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QMenuBar>

namespace {
// The designed size of the client area, in twips.
constexpr double DesignedClientWidth = 8805;
constexpr double DesignedClientHeight = 5895;
} // namespace

frmMainForm::frmMainForm(SettingsStore& settingsStore, Platform& platformServices, QWidget* parent)
    : QMainWindow(parent), cdlMain(platformServices), store(settingsStore),
      services(platformServices) {
    Q_INIT_RESOURCE(tyloran);
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowTitle(QStringLiteral("Tyloran"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tyloran.svg")));

    txtClientArea = new ClientTextArea(this);
    txtClientArea->setObjectName(QStringLiteral("txtClientArea"));
    txtClientArea->setFont(EditorFont(QStringLiteral("Fixedsys"), 9));
    setCentralWidget(txtClientArea);
    TextIsEmpty = [this] { return txtClientArea->IsEmpty(); };

    CreateMenus();
    ConnectMenuCommands();
    ReserveShortcutKeys();
    ApplyDesignedLayout();

    connect(txtClientArea, &QPlainTextEdit::textChanged, this, &frmMainForm::txtClientArea_Change);
    connect(txtClientArea, &ClientTextArea::KeyDown, this, &frmMainForm::txtClientArea_KeyDown);
}

frmMainForm::~frmMainForm() = default;

void frmMainForm::ApplyDesignedLayout() {
    // The text area fills the client area below the menu bar; the window is sized so that
    // the client area has its designed size.
    const double dpi = LogicalDpi(this);
    resize(TwipsToPixels(DesignedClientWidth, dpi),
           TwipsToPixels(DesignedClientHeight, dpi) + menuBar()->sizeHint().height());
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

void frmMainForm::closeEvent(QCloseEvent* event) {
    bool cancel = false;
    Form_Unload(cancel);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

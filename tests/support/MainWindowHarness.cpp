#include "MainWindowHarness.h"

#include "platform/NativePath.h"

#include <QFile>

#include <fcntl.h>

MainWindowHarness::MainWindowHarness()
    : Store(std::make_unique<SettingsStore>(Folder.path() +
                                            QStringLiteral("/config/Tyloran/Tyloran.conf"))) {}

MainWindowHarness::~MainWindowHarness() {
    Window.reset();
}

frmMainForm& MainWindowHarness::Create(bool runLoad) {
    Window = std::make_unique<frmMainForm>(*Store, Platform);
    if (runLoad)
        Window->Form_Load();
    return *Window;
}

void MainWindowHarness::Destroy() {
    Window.reset();
}

QString MainWindowHarness::SettingsFile() const {
    return Store->FilePath();
}

QString MainWindowHarness::PathOf(const QString& name) const {
    return Folder.path() + QLatin1Char('/') + name;
}

QString MainWindowHarness::WriteFile(const QString& name, const QByteArray& bytes) const {
    const QString path = PathOf(name);
    WriteBytes(path, bytes);
    return path;
}

QString MainWindowHarness::LoadFile(const QString& name, const QByteArray& bytes) {
    const QString path = WriteFile(name, bytes);
    Window->LoadDocument(path, name);
    return path;
}

// QFile would open a name that is not valid UTF-8 as another file: these go by its bytes.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    const int handle =
        ::open(NativePath(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    QFile file;
    if (handle < 0 || !file.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return false;
    return file.write(bytes) == bytes.size();
}

QByteArray ReadBytes(const QString& path) {
    const int handle = ::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (handle < 0 || !file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray();
    return file.readAll();
}

#include "settings/SettingsStore.h"

#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

SettingsStore::SettingsStore() : SettingsStore(DefaultFilePath()) {}

SettingsStore::SettingsStore(const QString& filePath) : path(filePath) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::DefaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tyloran/Tyloran.conf");
}

QString SettingsStore::FilePath() const {
    return path;
}

QSettings& SettingsStore::SettingsOf(const QString& application) const {
    Q_UNUSED(application);
    if (!settings) {
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        // A damaged file is read as an empty store rather than half-trusted; the next
        // write replaces it with a sound one.
        if (settings->status() == QSettings::FormatError)
            settings->clear();
    }
    return *settings;
}

void SettingsStore::Sync(QSettings& store) {
    // Written at once, so that a crash or a second editor sees the value.
    store.sync();
}

QString SettingsStore::ReadSetting(const QString& application, const QString& section,
                                   const QString& key, const QString& defaultValue) const {
    QSettings& store = SettingsOf(application);
    const QVariant value = store.value(section + QLatin1Char('/') + key);
    if (!value.isValid())
        return defaultValue;
    return value.toString();
}

void SettingsStore::WriteSetting(const QString& application, const QString& section,
                                 const QString& key, const QString& value) {
    QSettings& store = SettingsOf(application);
    QDir().mkpath(QFileInfo(path).absolutePath());
    store.setValue(section + QLatin1Char('/') + key, value);
    Sync(store);
}

void SettingsStore::EraseSettings(const QString& application) {
    QSettings& store = SettingsOf(application);
    store.clear();
    Sync(store);
}

void SettingsStore::EraseSettings(const QString& application, const QString& section) {
    QSettings& store = SettingsOf(application);
    store.remove(section);
    Sync(store);
}

void SettingsStore::EraseSettings(const QString& application, const QString& section,
                                  const QString& key) {
    QSettings& store = SettingsOf(application);
    store.remove(section + QLatin1Char('/') + key);
    Sync(store);
}

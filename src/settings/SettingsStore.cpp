/*
 * Keeps text values in an INI file through QSettings, or in a map once the path holds something
 * other than a regular file. The file is opened at the first access; reads then go through
 * SettingsOf, while changes and reloads go through SettingsToChange, which examines the path
 * again. A null pointer from either means that the map is in use. That switch is final for the
 * run, and values already read move into the map with it.
 */
#include "settings/SettingsStore.h"

#include "settings/SettingsFileType.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
// The same "section/key" form serves QSettings and the map, for example "Font/Size", so entries
// can move from one to the other unchanged.
QString KeyOf(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}
} // namespace

SettingsStore::SettingsStore() : SettingsStore(DefaultFilePath()) {}

SettingsStore::SettingsStore(const QString& filePath) : path(filePath) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::DefaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tyloran/Tyloran.conf");
}

// Opens the file once, and only after its type was checked, since opening a FIFO could block.
// Later calls return the open store without another check. It is const because reads use it too,
// hence the mutable members.
QSettings* SettingsStore::SettingsOf(const QString& application) const {
    Q_UNUSED(application);
    if (!settings && FileStillUsable()) {
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        // A damaged file is read as an empty store rather than half-trusted, and replaced by a
        // sound one at once: no change may wait inside QSettings, whose destructor would write
        // it even after the file was left alone.
        if (settings->status() == QSettings::FormatError) {
            settings->clear();
            Sync(*settings);
        }
    }
    return settings.get();
}

bool SettingsStore::FileStillUsable() const {
    // The refusal is remembered, so the message appears once and a file put right later is not
    // taken up again in this run.
    if (fileLeftAlone)
        return false;
    const SettingsFileType type = SettingsFileTypeOf(path);
    if (!type.Usable)
        LeaveFileAlone(type.Description);
    return type.Usable;
}

void SettingsStore::LeaveFileAlone(const QString& description) const {
    qWarning().noquote() << QStringLiteral("Tyloran: the settings file %1 is a %2, not a regular "
                                           "file; this run uses the default settings and saves "
                                           "none.")
                                .arg(QDir::toNativeSeparators(path), description);
    fileLeftAlone = true;
    // Values read so far stay as they were for the rest of the run.
    if (settings) {
        // Copied before the reset below destroys the store. When the first check already failed
        // there is no store, and the map starts empty.
        const QStringList keys = settings->allKeys();
        for (const QString& key : keys)
            memory.insert(key, settings->value(key).toString());
        settings.reset();
    }
}

QSettings* SettingsStore::SettingsToChange(const QString& application) {
    // The order matters: the first call opens the store if needed, the second checks the path
    // again and may destroy that store. A pointer taken from SettingsOf before this call must
    // therefore not be used after it.
    if (!SettingsOf(application) || !FileStillUsable())
        return nullptr;
    return settings.get();
}

void SettingsStore::Sync(QSettings& store) {
    // Written at once, so that a crash or a second editor sees the value.
    store.sync();
}

void SettingsStore::Reload() {
    // sync also reads in what others have written. With the file left alone there is nothing to
    // read, and the map stays as it is.
    if (QSettings* store = SettingsToChange(Settings::Application))
        Sync(*store);
}

QString SettingsStore::ReadSetting(const QString& application, const QString& section,
                                   const QString& key, const QString& defaultValue) const {
    QSettings* store = SettingsOf(application);
    if (!store)
        return memory.value(KeyOf(section, key), defaultValue);
    const QVariant value = store->value(KeyOf(section, key));
    // Only an absent key gives the default; a key stored with an empty text gives that empty text.
    if (!value.isValid())
        return defaultValue;
    return value.toString();
}

void SettingsStore::WriteSetting(const QString& application, const QString& section,
                                 const QString& key, const QString& value) {
    QSettings* store = SettingsToChange(application);
    if (!store) {
        memory.insert(KeyOf(section, key), value);
        return;
    }
    // A missing file counts as usable, so its folder may not exist yet at the first write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    store->setValue(KeyOf(section, key), value);
    Sync(*store);
}

void SettingsStore::EraseSettings(const QString& application) {
    QSettings* store = SettingsToChange(application);
    if (!store) {
        memory.clear();
        return;
    }
    // Empties the whole file, whatever application is named, since the name selects nothing.
    store->clear();
    Sync(*store);
}

void SettingsStore::EraseSettings(const QString& application, const QString& section) {
    QSettings* store = SettingsToChange(application);
    if (!store) {
        // The slash ends the section name: without it, erasing "Folder" would also take
        // "FolderName/Folder".
        memory.removeIf(
            [&](const auto& entry) { return entry.key().startsWith(section + QLatin1Char('/')); });
        return;
    }
    store->remove(section);
    Sync(*store);
}

void SettingsStore::EraseSettings(const QString& application, const QString& section,
                                  const QString& key) {
    QSettings* store = SettingsToChange(application);
    if (!store) {
        memory.remove(KeyOf(section, key));
        return;
    }
    store->remove(KeyOf(section, key));
    Sync(*store);
}

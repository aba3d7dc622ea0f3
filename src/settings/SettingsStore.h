#pragma once

#include <QString>

#include <memory>

class QSettings;

// The per-user store of text values, addressed by application, section and key.
// Backed by one INI file per user; sections are groups, keys are case-sensitive.
// Reading never fails: an absent key gives the default. Writes are not checked by
// callers, so a file that cannot be written only loses the value at the next run.
class SettingsStore {
public:
    // The store of the current user: $XDG_CONFIG_HOME/Tyloran/Tyloran.conf.
    SettingsStore();
    // A store kept in the given file, for tests and tools.
    explicit SettingsStore(const QString& filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString ReadSetting(const QString& application, const QString& section, const QString& key,
                        const QString& defaultValue = QString()) const;
    void WriteSetting(const QString& application, const QString& section, const QString& key,
                      const QString& value);
    void EraseSettings(const QString& application);
    void EraseSettings(const QString& application, const QString& section);
    void EraseSettings(const QString& application, const QString& section, const QString& key);

    QString FilePath() const;
    static QString DefaultFilePath();

private:
    // Every caller names the application "Tyloran", whose values are the whole file.
    QSettings& SettingsOf(const QString& application) const;
    void Sync(QSettings& settings);

    QString path;
    mutable std::unique_ptr<QSettings> settings;
};

#pragma once

#include <QMap>
#include <QString>

#include <memory>

class QSettings;

// The per-user store of text values, addressed by application, section and key.
// Backed by one INI file per user; sections are groups, keys are case-sensitive.
// Reading never fails: an absent key gives the default. Writes are not checked by
// callers, so a file that cannot be written only loses the value at the next run.
// Only a regular file or a link to one is read and written (a link stays a link). Anything
// else at the path is left alone: the run starts from the defaults, keeps what it writes in
// memory, and says so once on stderr.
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

    // Takes in what another program (a second editor) has written to the file since this
    // store last read it. Reads between two calls give the same text.
    void Reload();

    static QString DefaultFilePath();

private:
    // The file's values, or null once the file proved unusable for this run.
    // Every caller names the application "Tyloran", whose values are the whole file.
    QSettings* SettingsOf(const QString& application) const;
    // Checks the file again before each write or reload, since another program may have
    // put something else in its place.
    bool FileStillUsable() const;
    // The file's values ready for a change, or null when the file is left alone.
    QSettings* SettingsToChange(const QString& application);
    void LeaveFileAlone(const QString& description) const;
    static void Sync(QSettings& settings);

    QString path;
    mutable std::unique_ptr<QSettings> settings;
    mutable bool fileLeftAlone = false;
    // This run's values once the file is left alone, by "section/key".
    mutable QMap<QString, QString> memory;
};

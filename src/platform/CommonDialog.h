#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class Platform;

// The shared open/save, colour and font dialog: a value object holding what the editor sets
// and reads; showing it goes through the platform.
class CommonDialog {
public:
    explicit CommonDialog(Platform& platform) : platform(&platform) {}

    // Open/save flags.
    static constexpr int OverwritePrompt = 0x2;
    static constexpr int HideReadOnly = 0x4;
    static constexpr int FileMustExist = 0x1000;
    // Font flags: screen and printer fonts.
    static constexpr int BothFonts = 0x3;

    QString Filter; // "description|pattern|description|pattern…"
    int Flags = 0;
    QString InitDir;
    QString DialogTitle;
    QString FileName;  // full path after a confirmed choice, empty after a cancel
    QString FileTitle; // the bare file name
    qint32 Color = 0;  // colour value (ColorValue.h)
    QString FontName;
    float FontSize = 0;

    // After a cancel FileName is empty; nothing is raised.
    void ShowOpen();
    void ShowSave();
    // Return whether the user confirmed; a cancel leaves Color and the font as they were.
    bool ShowColor();
    bool ShowFont();

    struct NameFilter {
        QString Description;
        QString Pattern;
    };
    // The description and pattern pairs of Filter, in order.
    static QList<NameFilter> ParseFilter(const QString& filter);
    // The filters as a Qt file dialog takes them. "*.*" means every file, as users expect.
    static QStringList QtNameFilters(const QString& filter);
    // The folder a Qt file dialog opens in for InitDir. Qt names folders by UTF-8 text, so a
    // folder whose path holds bytes that are not UTF-8 gives way to the nearest folder above it
    // that Qt can name, rather than one its name shows as.
    static QString QtInitialFolder(const QString& initDir);

private:
    Platform* platform;
};

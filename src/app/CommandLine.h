#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text after the program's name: the arguments from the first on, joined with single
// blanks. Taken from their bytes, so that a name that is not valid UTF-8 keeps them
// (NativePath). Qt's arguments() would lose them.
QString CommandLineOf(int argc, const char* const* argv);

// What a command line names: the file's full path, its title and the folder to remember.
// An empty path means the command line names nothing to open.
struct CommandLineFile {
    QString Path;
    QString Title;
    QString Folder;
};

// The command line is taken whole as one path; a leading double quote drops the first and the
// last character. A relative path is made absolute against currentFolder.
CommandLineFile FileOfCommandLine(const QString& commandLine, const QString& currentFolder);

// "--recover" and the 16 hex digits of a recovery record's id: the editor that finds records
// left behind starts another one of these for each further record the user recovers.
QString RecoverCommandLine(const QByteArray& recordId);
// The record id such a command line names; nothing for any other command line.
std::optional<QByteArray> RecordOfCommandLine(const QString& commandLine);

#pragma once

#include <QString>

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

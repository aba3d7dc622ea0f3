#pragma once

#include <QDateTime>
#include <QString>

class QFileInfo;

// Facts about files, as the editor asks for them.
namespace FileSystemObject {

// Whether a file (not a folder) exists at the path.
bool FileExists(const QString& path);

// Whether the file's permission bits deny the current user writing to it. Root is treated
// like the file's owner, so that a file the owner cannot write counts as read-only for root too.
// Only reads; never changes the file.
bool IsReadOnly(const QString& path);

// The facts of one file, read together when it is looked up.
struct File {
    QString Name;          // the file's name with its extension
    QString Type;          // the description of the file's type, in the user's language
    QString ParentFolder;  // the path of the folder that holds the file
    QString ShortName;     // Linux keeps no short name: the file's name
    QDateTime DateCreated; // invalid where the file system records no creation time
    QDateTime DateLastModified;
    QDateTime DateLastAccessed;
    qint64 Size = 0; // the length in bytes
};

// Looks up the file at the path. Throws Failure 53 (file not found) when no file exists there
// or it cannot be reached, and for a folder. Only reads; never changes the file.
File GetFile(const QString& path);

// The description of the type of the file at the path, as the desktop names it; a name like
// "Plain text document", with its first letter capitalised.
QString TypeOf(const QFileInfo& info);

} // namespace FileSystemObject

#pragma once

#include <QDateTime>
#include <QMimeType>
#include <QString>

// Facts about files, as the editor asks for them. Paths are taken as NativePath gives their
// bytes, so that a name that is not valid UTF-8 is looked up as the file of that name.
namespace FileSystemObject {

// Whether a file (not a folder) exists at the path.
bool FileExists(const QString& path);

// Whether a folder exists at the path.
bool FolderExists(const QString& path);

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

// The file's name: the part of the path after its last "/".
QString NameOf(const QString& path);

// The full path of the folder that holds the file, without a trailing "/" except for the root;
// a relative path is taken from the current folder. Works on the text alone.
QString ParentFolderOf(const QString& path);

// The type of the file at the path, from its name and, for a regular file that can be read,
// its first bytes; a folder, device, FIFO or socket gets the type of its kind.
QMimeType MimeTypeOf(const QString& path);

// The description of the type of the file at the path, as the desktop names it; a name like
// "Plain text document", with its first letter capitalised.
QString TypeOf(const QString& path);

// The process's current folder.
QString CurrentFolder();

} // namespace FileSystemObject

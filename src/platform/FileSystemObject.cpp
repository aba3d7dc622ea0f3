#include "platform/FileSystemObject.h"

#include "platform/Failure.h"

#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

bool InGroup(gid_t group) {
    if (getegid() == group)
        return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<size_t>(i)] == group)
            return true;
    return false;
}

} // namespace

namespace FileSystemObject {

bool FileExists(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool IsReadOnly(const QString& path) {
    struct stat facts {};
    if (stat(QFile::encodeName(path).constData(), &facts) != 0)
        return false;
    const uid_t user = geteuid();
    if (user == 0 || user == facts.st_uid)
        return (facts.st_mode & S_IWUSR) == 0;
    if (InGroup(facts.st_gid))
        return (facts.st_mode & S_IWGRP) == 0;
    return (facts.st_mode & S_IWOTH) == 0;
}

File GetFile(const QString& path) {
    const QFileInfo info(path);
    if (!FileExists(path))
        throw MakeFailure(ErrorNumber::FileNotFound);
    // The times come first: finding the type may read the file and touch its access time.
    File file;
    file.DateCreated = info.birthTime();
    file.DateLastModified = info.lastModified();
    file.DateLastAccessed = info.lastRead();
    file.Size = info.size();
    file.Name = info.fileName();
    file.ShortName = file.Name;
    file.ParentFolder = info.absolutePath();
    file.Type = TypeOf(info);
    return file;
}

QString TypeOf(const QFileInfo& info) {
    const QString description = QMimeDatabase().mimeTypeForFile(info).comment();
    if (description.isEmpty())
        return description;
    return QLocale().toUpper(description.left(1)) + description.mid(1);
}

} // namespace FileSystemObject

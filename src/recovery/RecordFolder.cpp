/*
 * Opens and reads the recovery folder so that what is checked is what is used: owner and kind come
 * from fstat on an open descriptor rather than from the path, and files are opened relative to the
 * folder's descriptor. OpenPrivateFolder throws on failure; the other calls that touch the disk
 * return a closed descriptor, false, nothing or an empty list, which their callers must check.
 */
#include "recovery/RecordFolder.h"

#include "files/DocumentFile.h"
#include "platform/Failure.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray DefaultRecoveryFolder() {
    QByteArray state = qgetenv("XDG_STATE_HOME");
    if (!state.startsWith('/'))
        state = qgetenv("HOME") + QByteArrayLiteral("/.local/state");
    return state + QByteArrayLiteral("/Tyloran/recovery");
}

FileDescriptor OpenPrivateFolder(const QByteArray& folder) {
    if (!folder.startsWith('/'))
        throw MakeFailure(ErrorNumber::PathNotFound);
    // Makes one level at a time: "/a/b" tries "/a", then the whole. A part ending in a slash comes
    // from the root or from a doubled or last slash and has nothing new to make; a level that
    // exists already is passed over.
    for (qsizetype slash = folder.indexOf('/', 1);; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? folder : folder.left(slash);
        if (!part.endsWith('/') && ::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            throw WriteFailure(errno);
        if (slash < 0)
            break;
    }
    FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.IsOpen())
        throw errno == ELOOP || errno == ENOTDIR ? MakeFailure(ErrorNumber::PathFileAccess)
                                                 : WriteFailure(errno);
    struct stat facts {};
    if (::fstat(fd.get(), &facts) != 0)
        throw WriteFailure(errno);
    // The owner is checked before the mode is mended, so the mode of another user's folder is
    // never touched.
    if (!S_ISDIR(facts.st_mode) || facts.st_uid != ::geteuid())
        throw MakeFailure(ErrorNumber::PathFileAccess);
    if ((facts.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0)
        throw WriteFailure(errno);
    return fd;
}

FileDescriptor OpenOwnFile(int folder, const QByteArray& name, bool forWriting) {
    // O_NONBLOCK keeps the open from waiting on a pipe of that name, which the check for a regular
    // file then turns away.
    FileDescriptor fd(::openat(folder, name.constData(),
                               (forWriting ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC |
                                   O_NOCTTY | O_NONBLOCK));
    struct stat facts {};
    if (fd.IsOpen() &&
        (::fstat(fd.get(), &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_uid != ::geteuid()))
        fd.Close();
    return fd;
}

bool StillNamed(int folder, const QByteArray& name, int fd) {
    struct stat named {};
    struct stat open {};
    return ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

std::optional<QByteArray> ReadWhole(int fd) {
    struct stat facts {};
    if (::fstat(fd, &facts) != 0)
        return std::nullopt;
    QByteArray bytes;
    try {
        bytes.resize(qsizetype(facts.st_size));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    qsizetype got = 0;
    // pread may return less than asked, and the file may have shrunk since fstat: the loop goes on
    // until the size or the end is reached, and the truncate drops the bytes never read.
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

QList<QByteArray> FolderEntries(int folder) {
    QList<QByteArray> names;
    // closedir closes the descriptor it was given, so the listing takes a copy and the caller's
    // stays open. The copy shares its read position, hence the rewind.
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return names;
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return names;
    }
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(listing);
    return names;
}

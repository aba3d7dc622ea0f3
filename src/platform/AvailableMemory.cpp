/*
 * Works out the memory headroom as the smaller of two bounds: the kernel's MemAvailable figure,
 * and the soft address-space limit less what the process has already mapped.
 */
#include "platform/AvailableMemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <limits>
#include <sys/resource.h>
#include <unistd.h>

namespace {

qint64 FieldOfMemInfo(const char* name) {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    // Files under /proc tell no size: read to the end rather than asking atEnd().
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    // The figure follows the name in kB, so "MemAvailable:    2048 kB" gives 2048 * 1024 =
    // 2097152.
    for (const QByteArray& line : meminfo.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

qint64 AddressSpaceInUse() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

} // namespace

qint64 AvailableMemory() {
    qint64 available = FieldOfMemInfo("MemAvailable:");
    // Without a figure from the system, only the process's own limit can lower the result.
    if (available < 0)
        available = std::numeric_limits<qint64>::max();
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        available = qMin(available, qint64(limit.rlim_cur) - AddressSpaceInUse());
    return available;
}

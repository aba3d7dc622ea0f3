#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

#include <sys/resource.h>
#include <unistd.h>

// Limits the process's address space to what it uses now and this much more, for as long as it
// lives, so that a test can make the editor run out of memory.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(qint64 toSpare) {
        getrlimit(RLIMIT_AS, &kept);
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return;
        const qint64 inUse =
            statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
        struct rlimit tight = kept;
        tight.rlim_cur = rlim_t(inUse + toSpare);
        set = setrlimit(RLIMIT_AS, &tight) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &kept); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool IsSet() const { return set; }

private:
    struct rlimit kept {};
    bool set = false;
};

#include "text/HugePages.h"

#include <sys/mman.h>
#include <unistd.h>

void AdviseHugePages(QString& string) {
#ifdef MADV_HUGEPAGE
    constexpr quintptr HugePage = quintptr(2) << 20;
    const qsizetype bytes = string.capacity() * qsizetype(sizeof(QChar));
    if (bytes < qsizetype(4 * HugePage) || bytes > qsizetype(64 * HugePage))
        return;
    const quintptr start = reinterpret_cast<quintptr>(string.data());
    const quintptr first = (start + HugePage - 1) & ~(HugePage - 1);
    const quintptr last = (start + quintptr(bytes)) & ~(HugePage - 1);
    // Only advice: where it is refused, the string is the same, only slower to fill.
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(string);
#endif
}

void GiveBackPages(QString& string, qsizetype from, qsizetype to) {
    static const quintptr Page = quintptr(sysconf(_SC_PAGESIZE));
    if (string.isEmpty() || to - from < qsizetype(16 * Page / sizeof(QChar)))
        return; // a few pages are not worth the call
    // constData: the characters are the caller's alone, and data() could detach
    const quintptr start = reinterpret_cast<quintptr>(string.constData() + from);
    const quintptr end = reinterpret_cast<quintptr>(string.constData() + to);
    const quintptr first = (start + Page - 1) & ~(Page - 1);
    const quintptr last = end & ~(Page - 1);
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

#include "text/HugePages.h"

#include <sys/mman.h>

void AdviseHugePages(QString& string) {
#ifdef MADV_HUGEPAGE
    constexpr quintptr HugePage = quintptr(2) << 20;
    const qsizetype bytes = string.capacity() * qsizetype(sizeof(QChar));
    if (bytes < qsizetype(4 * HugePage))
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

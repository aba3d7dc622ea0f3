#pragma once

#include <QString>

// Asks the system to back the reserved storage of a large string with huge pages; call it
// after reserve() and before the string is written. Most of the time of a first copy of
// 100 MB goes to page faults, and Qt's allocator offers no such choice. Only where it wins:
// measured in fresh processes (bench_buffer hugepages), a first copy of 50 MB of Latin-1 into
// 100 MB of UTF-16 took 27 ms with the advice against 64 ms without (though 226 ms once in
// five), but one of 200 MB took 682 ms against 312 ms, and a Replace All of 200 MB 2.7 s
// against 1.0 s: the system has few huge pages ready, and clearing more costs far more than
// small pages do. So it does nothing for strings under 8 MB or over 128 MB, or where the
// system has no such pages.
void AdviseHugePages(QString& string);

// Gives the whole pages of the string's characters [from, to) back to the system: a large
// text copied elsewhere piece by piece (narrowed to one byte a character, say) is then never
// held twice. Those characters are never to be read again (they read as zeros), and the
// string must be no one else's, about to be dropped.
void GiveBackPages(QString& string, qsizetype from, qsizetype to);

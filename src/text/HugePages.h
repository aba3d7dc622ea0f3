#pragma once

#include <QString>

// Asks the system to back the reserved storage of a large string with huge pages; call it
// after reserve() and before the string is written. Most of the time of a first copy of
// 100 MB goes to page faults (70 ms against 15 ms with huge pages here), and Qt's allocator
// offers no such choice. Does nothing for small strings or where the system has no such pages.
void AdviseHugePages(QString& string);

// Gives the whole pages of the string's characters [from, to) back to the system: a large
// text copied elsewhere piece by piece (narrowed to one byte a character, say) is then never
// held twice. Those characters are never to be read again (they read as zeros), and the
// string must be no one else's, about to be dropped.
void GiveBackPages(QString& string, qsizetype from, qsizetype to);

#pragma once

#include <QString>
#include <QStringView>

// The number of '\n' in a text.
qsizetype CountLineBreaks(QStringView text);
qsizetype CountLineBreaks(QLatin1StringView text);

// The index of the nth '\n' (n from 1) in a text that holds at least n of them.
qsizetype IndexOfLineBreak(QStringView text, qsizetype nth);
qsizetype IndexOfLineBreak(QLatin1StringView text, qsizetype nth);

// A text from another program with each of its line breaks (CR LF, CR, U+2029) as one '\n',
// as the buffer holds them.
QString WithLineFeeds(QString text);

#pragma once

#include <QStringView>

// The number of '\n' in a text.
qsizetype CountLineBreaks(QStringView text);

// The index of the nth '\n' (n from 1) in a text that holds at least n of them.
qsizetype IndexOfLineBreak(QStringView text, qsizetype nth);

#pragma once

#include <QStringView>

// The 0-based index of the first occurrence of a non-empty term in text at or after from, or -1.
// Exact comparison of UTF-16 units.
qsizetype IndexOfTerm(QStringView text, QStringView term, qsizetype from);

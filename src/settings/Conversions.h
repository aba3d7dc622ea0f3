#pragma once

#include <QString>
#include <QtGlobal>

// Conversions of stored texts back to numbers. Each throws a Failure when the text is not a
// number (13, type mismatch) or does not fit the target (6, overflow); startup relies on that
// to detect a damaged store. Leading and trailing blanks are allowed; a fraction is rounded to
// the nearest whole number, halves to the even one.
qint16 ToInteger16(const QString& text);
qint32 ToInteger32(const QString& text);
// A colour value is a signed 32-bit number (see ColorValue.h).
qint32 ToColorValue(const QString& text);
float ToSingle(const QString& text);

// The shortest decimal text that reads back as the same single-precision number: 9, 10.5.
QString SingleToText(float value);

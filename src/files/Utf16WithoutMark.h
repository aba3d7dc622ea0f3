#pragma once

#include "files/DocumentFormat.h"

#include <QByteArrayView>

#include <optional>

// How many of a file's first bytes decide whether it is UTF-16 without a byte-order mark.
constexpr qsizetype Utf16SampleBytes = 4096;

// The byte order in which bytes that start with no byte-order mark look like UTF-16, judged by
// their first Utf16SampleBytes bytes only; nothing when they do not. The caller confirms by
// decoding the whole file, which also needs an even number of bytes. For little-endian, with
// "high" the bytes at odd offsets and "low" those at even offsets (the other way round for
// big-endian), all of these hold in the sample:
// - at least 2 high bytes, and at least half of them, are NUL (text mostly from U+0000 to
//   U+00FF);
// - there is at most one NUL low byte for every 16 NUL high bytes (so none below 16);
// - its characters hold no lone surrogate half, no control character other than tab, line
//   feed, vertical tab, form feed and carriage return, and no unassigned character of the
//   Basic Multilingual Plane (a pair cut by the end of the sample counts as neither).
// 8-bit text with a few NULs fails the first or second rule; 8-bit line breaks read as UTF-16
// give U+0A0D or controls, which fail the last.
std::optional<TextEncoding> Utf16ByNulPattern(QByteArrayView bytes);

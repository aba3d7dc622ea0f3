/*
 * Turns stored text into numbers, and single-precision numbers back into text. The whole-number
 * conversions share one path: parse as a double, round, check the target's range, cast. The
 * single-precision one skips the rounding.
 */
#include "settings/Conversions.h"

#include "platform/Failure.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

double ParseNumber(const QString& text) {
    const std::string trimmed = text.trimmed().toStdString();
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    // std::from_chars takes a minus sign but no plus, so "+5" has to lose its sign here.
    if (first != last && *first == '+')
        ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (first == last || end != last)
        throw MakeFailure(ErrorNumber::TypeMismatch);
    // from_chars also reads "inf" and "nan" as numbers; the finite check turns both into an
    // overflow.
    if (error == std::errc::result_out_of_range || !std::isfinite(value))
        throw MakeFailure(ErrorNumber::Overflow);
    if (error != std::errc())
        throw MakeFailure(ErrorNumber::TypeMismatch);
    return value;
}

template <typename Integer> Integer ToWhole(const QString& text) {
    // The range is checked after rounding: for 16 bits, 32767.4 becomes 32767 and fits, while
    // 32767.5 becomes 32768 and overflows.
    const double rounded = std::nearbyint(ParseNumber(text)); // default mode: halves to even
    if (rounded < double(std::numeric_limits<Integer>::min()) ||
        rounded > double(std::numeric_limits<Integer>::max()))
        throw MakeFailure(ErrorNumber::Overflow);
    return static_cast<Integer>(rounded);
}

} // namespace

qint16 ToInteger16(const QString& text) {
    return ToWhole<qint16>(text);
}

qint32 ToInteger32(const QString& text) {
    return ToWhole<qint32>(text);
}

qint32 ToColorValue(const QString& text) {
    return ToWhole<qint32>(text);
}

float ToSingle(const QString& text) {
    const double value = ParseNumber(text);
    // Must come before the cast, which is undefined for a double beyond the float range.
    if (std::fabs(value) > double(std::numeric_limits<float>::max()))
        throw MakeFailure(ErrorNumber::Overflow);
    return static_cast<float>(value);
}

QString SingleToText(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating null, so the length comes from the end pointer.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one error value of the editor: a number the handlers test and a plain description.
// Thrown by the layer that meets the problem, caught at the top of each handler.
class Failure : public std::exception {
public:
    Failure(int number, const QString& description)
        : Number(number), Description(description), utf8(description.toUtf8()) {}

    // The description, for what reports a std::exception.
    const char* what() const noexcept override { return utf8.constData(); }

    int Number;
    QString Description;

private:
    QByteArray utf8;
};

namespace ErrorNumber {
constexpr int InvalidArgument = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int DeviceIO = 57;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidPropertyValue = 380;
} // namespace ErrorNumber

// The plain English description that goes with an error number.
QString DescriptionOf(int number);

// A Failure with its standard description.
Failure MakeFailure(int number);

// Maps an operating-system error (errno) to a Failure; the one place that does so.
Failure FailureFromErrno(int osError);

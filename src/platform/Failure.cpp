/*
 * Gives error numbers their descriptions and folds errno values into the few numbers that handlers
 * test. FailureFromErrno picks a number and MakeFailure adds the text from DescriptionOf; both
 * only return the Failure, and throwing it is left to the caller.
 */
#include "platform/Failure.h"

#include <cerrno>

QString DescriptionOf(int number) {
    switch (number) {
    case ErrorNumber::InvalidArgument:
        return QStringLiteral("Invalid procedure call or argument");
    case ErrorNumber::Overflow:
        return QStringLiteral("Overflow");
    case ErrorNumber::OutOfMemory:
        return QStringLiteral("Out of memory");
    case ErrorNumber::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case ErrorNumber::FileNotFound:
        return QStringLiteral("File not found");
    case ErrorNumber::DeviceIO:
        return QStringLiteral("Device I/O error");
    case ErrorNumber::DiskFull:
        return QStringLiteral("Disk full");
    case ErrorNumber::PermissionDenied:
        return QStringLiteral("Permission denied");
    case ErrorNumber::PathFileAccess:
        return QStringLiteral("Path/File access error");
    case ErrorNumber::PathNotFound:
        return QStringLiteral("Path not found");
    case ErrorNumber::InvalidPropertyValue:
        return QStringLiteral("Invalid property value");
    // A number without an entry still gets a text, so MakeFailure accepts any number.
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

Failure MakeFailure(int number) {
    return Failure{number, DescriptionOf(number)};
}

Failure FailureFromErrno(int osError) {
    switch (osError) {
    // ENOENT also comes from a missing folder within the path, so that case gives 53 rather than
    // 76.
    case ENOENT:
        return MakeFailure(ErrorNumber::FileNotFound);
    case ENOTDIR:
        return MakeFailure(ErrorNumber::PathNotFound);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return MakeFailure(ErrorNumber::DiskFull);
    case ENOMEM:
        return MakeFailure(ErrorNumber::OutOfMemory);
    case EIO:
        return MakeFailure(ErrorNumber::DeviceIO);
    // Permissions, folders, devices and every other refusal to open as asked.
    default:
        // EACCES lands here as well, so a refused permission gives 75, not PermissionDenied (70).
        return MakeFailure(ErrorNumber::PathFileAccess);
    }
}

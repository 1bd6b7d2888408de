#pragma once

#include <QString>

namespace korvel {

// Failure kinds of tool installs and updates, stored and sent by name.
enum class BinaryUpdateErrorCode {
    networkOffline,
    networkTimeout,
    httpError,
    permissionDenied,
    diskFull,
    backupFailed,
    extractionFailed,
    archiveCorrupt,
    tlsIntercepted,
    verificationFailed,
    signatureCheckUnavailable,
    runCheckTimedOut,
    unknown,
};

QString toString(BinaryUpdateErrorCode code);
// Unknown names read as unknown.
BinaryUpdateErrorCode binaryUpdateErrorCodeFromString(const QString& name);

namespace BinaryUpdateErrorCodeX {
// Reduces a failure text to a code; never fails.
BinaryUpdateErrorCode classify(const QString& text);
// The user-facing hint of a code.
QString hint(BinaryUpdateErrorCode code);
} // namespace BinaryUpdateErrorCodeX

} // namespace korvel

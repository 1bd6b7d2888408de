/*
 * Reduces free failure texts to a small set of codes, and turns codes into stable names and
 * translated hints. Classification lowercases the text and walks an ordered list of phrase rules,
 * where the first hit decides. Names go both ways through one table. Whatever matches nothing ends
 * as the unknown code, so callers get an answer for any input.
 */
#include "core/binaries/binary_update_error_code.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <array>
#include <vector>

namespace korvel {

namespace {
struct CodeName {
    BinaryUpdateErrorCode code;
    const char* name;
};

// Both conversions read this table, so a code and its name stay paired. A new enum value needs a
// row here, or it is written as "unknown" and cannot be read back. Renaming an entry makes values
// stored under the old name read as unknown.
constexpr std::array codeNames{
    CodeName{BinaryUpdateErrorCode::networkOffline, "networkOffline"},
    CodeName{BinaryUpdateErrorCode::networkTimeout, "networkTimeout"},
    CodeName{BinaryUpdateErrorCode::httpError, "httpError"},
    CodeName{BinaryUpdateErrorCode::permissionDenied, "permissionDenied"},
    CodeName{BinaryUpdateErrorCode::diskFull, "diskFull"},
    CodeName{BinaryUpdateErrorCode::backupFailed, "backupFailed"},
    CodeName{BinaryUpdateErrorCode::extractionFailed, "extractionFailed"},
    CodeName{BinaryUpdateErrorCode::archiveCorrupt, "archiveCorrupt"},
    CodeName{BinaryUpdateErrorCode::tlsIntercepted, "tlsIntercepted"},
    CodeName{BinaryUpdateErrorCode::verificationFailed, "verificationFailed"},
    CodeName{BinaryUpdateErrorCode::signatureCheckUnavailable, "signatureCheckUnavailable"},
    CodeName{BinaryUpdateErrorCode::runCheckTimedOut, "runCheckTimedOut"},
    CodeName{BinaryUpdateErrorCode::unknown, "unknown"},
};

// One step of the classification: any one of the phrases selects the code. Phrases must be
// lowercase, since they are compared with lowercased text.
struct Rule {
    BinaryUpdateErrorCode code;
    std::vector<const char*> phrases;
};

// The order is part of the logic, because phrases overlap. "timed out during verification" must
// come before the plain "timed out", or a slow run check would read as a network timeout.
// "SocketException: connection timed out" gives networkOffline, since that rule stands before
// networkTimeout. A code may appear in more than one rule, as networkOffline does, to give some of
// its phrases an earlier place.
const std::vector<Rule>& rules()
{
    static const std::vector<Rule> all{
        {BinaryUpdateErrorCode::tlsIntercepted,
         {"certificate_verify_failed", "handshakeexception", "tlsexception", "bad certificate",
          "ssl certificate verification failed"}},
        {BinaryUpdateErrorCode::signatureCheckUnavailable, {"could not check the media tool signature"}},
        {BinaryUpdateErrorCode::runCheckTimedOut, {"timed out during verification"}},
        {BinaryUpdateErrorCode::networkOffline, {"checksum manifest is unavailable"}},
        {BinaryUpdateErrorCode::verificationFailed,
         {"integrity verification failed", "size verification failed", "could not verify", "authenticode signature",
          "signature verification"}},
        {BinaryUpdateErrorCode::diskFull,
         {"enospc", "no space left", "disk full", "not enough space on the disk", "not enough disk space"}},
        {BinaryUpdateErrorCode::networkOffline,
         {"socketexception", "no internet", "network is unreachable", "failed host lookup",
          "network error downloading", "could not reach the tools server", "connection refused", "connection reset",
          "connection closed", "clientexception"}},
        {BinaryUpdateErrorCode::networkTimeout, {"timeoutexception", "timed out", "timeout"}},
        {BinaryUpdateErrorCode::httpError,
         {"the tools catalog has no valid", "http 4", "http 5", "download failed: http"}},
        {BinaryUpdateErrorCode::permissionDenied, {"eacces", "permission denied", "access is denied"}},
        {BinaryUpdateErrorCode::backupFailed, {"backup failed"}},
        {BinaryUpdateErrorCode::extractionFailed, {"not found in archive", "binary not found"}},
        {BinaryUpdateErrorCode::archiveCorrupt,
         {"unable to detect archive", "invalid archive", "archive corrupt", "formatexception"}},
    };
    return all;
}
} // namespace

QString toString(BinaryUpdateErrorCode code)
{
    for (const auto& entry : codeNames) {
        if (entry.code == code)
            return QString::fromLatin1(entry.name);
    }
    return QStringLiteral("unknown");
}

// Compares case-sensitively, so "diskFull" is recognised and "diskfull" reads as unknown.
BinaryUpdateErrorCode binaryUpdateErrorCodeFromString(const QString& name)
{
    for (const auto& entry : codeNames) {
        if (name == QLatin1String(entry.name))
            return entry.code;
    }
    return BinaryUpdateErrorCode::unknown;
}

// Tries the rules from top to bottom with plain substring tests. "Managed tools manifest returned
// HTTP 503" becomes "... http 503", matches none of the earlier rules, and then hits "http 5",
// which gives httpError.
BinaryUpdateErrorCode BinaryUpdateErrorCodeX::classify(const QString& text)
{
    const QString lower = text.toLower();
    // Disk-full error numbers of the system this scheme came from (112, 39), not followed by a further digit.
    static const QRegularExpression diskFullNumber(QStringLiteral("(errno = |os error )(112|39)(?!\\d)"));
    for (const Rule& rule : rules()) {
        for (const char* phrase : rule.phrases) {
            if (lower.contains(QLatin1String(phrase)))
                return rule.code;
        }
        // The number test runs at the disk-full rule's own place in the order, so an earlier rule
        // such as verificationFailed still wins when both would match.
        if (rule.code == BinaryUpdateErrorCode::diskFull && diskFullNumber.match(lower).hasMatch())
            return rule.code;
    }
    return BinaryUpdateErrorCode::unknown;
}

// Looks the text up on each call, so the hint follows the translator installed at that moment. The
// source strings are also the translation keys: changing one drops its existing translations until
// they are updated.
QString BinaryUpdateErrorCodeX::hint(BinaryUpdateErrorCode code)
{
    switch (code) {
    case BinaryUpdateErrorCode::networkOffline:
        return QCoreApplication::translate("binaryUpdateHint", "Check your internet connection and try again.");
    case BinaryUpdateErrorCode::networkTimeout:
        return QCoreApplication::translate("binaryUpdateHint", "The server took too long to answer. Try again in a moment.");
    case BinaryUpdateErrorCode::httpError:
        return QCoreApplication::translate("binaryUpdateHint", "The tools server answered with an error. Try again later.");
    case BinaryUpdateErrorCode::permissionDenied:
        return QCoreApplication::translate("binaryUpdateHint", "The tools folder could not be written. Check its permissions.");
    case BinaryUpdateErrorCode::diskFull:
        return QCoreApplication::translate("binaryUpdateHint", "Free some disk space and try again.");
    case BinaryUpdateErrorCode::backupFailed:
        return QCoreApplication::translate("binaryUpdateHint", "The current tool could not be backed up before the update.");
    case BinaryUpdateErrorCode::extractionFailed:
        return QCoreApplication::translate("binaryUpdateHint", "The downloaded archive did not contain the tool.");
    case BinaryUpdateErrorCode::archiveCorrupt:
        return QCoreApplication::translate("binaryUpdateHint", "The downloaded archive is damaged. Try again.");
    case BinaryUpdateErrorCode::tlsIntercepted:
        return QCoreApplication::translate("binaryUpdateHint",
                                           "A secure connection could not be made. Antivirus web scanning or a proxy may interfere.");
    case BinaryUpdateErrorCode::verificationFailed:
        return QCoreApplication::translate("binaryUpdateHint", "The downloaded file failed verification and was refused.");
    case BinaryUpdateErrorCode::signatureCheckUnavailable:
        return QCoreApplication::translate("binaryUpdateHint", "The tool could not be checked right now. Try again later.");
    case BinaryUpdateErrorCode::runCheckTimedOut:
        return QCoreApplication::translate("binaryUpdateHint", "The tool took too long to start during its check. Try again.");
    // Shares the general hint below with any value outside the enum.
    case BinaryUpdateErrorCode::unknown:
        break;
    }
    return QCoreApplication::translate("binaryUpdateHint", "Something went wrong. Try again or contact support.");
}

} // namespace korvel

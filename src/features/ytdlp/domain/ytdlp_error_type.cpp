/*
 * Ties each failure type to its text name and its stored error code through one constant table.
 * Conversions from a type index the table directly, while the conversion from text scans the
 * names. Both directions read the same rows, so a name written by one is understood by the other.
 */
#include "features/ytdlp/domain/ytdlp_error_type.h"

#include <array>
#include <utility>

namespace korvel {

namespace {
// The name points at a string literal, which lives for the whole process, so rows can be constexpr
// and handed out by reference.
struct Row {
    YtDlpErrorType type;
    const char* name;
    DownloadErrorCode code;
};

// One row per type, in declaration order.
constexpr std::array<Row, 21> kRows{{
    {YtDlpErrorType::notFound, "notFound", DownloadErrorCode::videoNotFound},
    {YtDlpErrorType::geoRestricted, "geoRestricted", DownloadErrorCode::geoRestricted},
    {YtDlpErrorType::loginRequired, "loginRequired", DownloadErrorCode::loginRequired},
    {YtDlpErrorType::ageRestricted, "ageRestricted", DownloadErrorCode::ageRestricted},
    {YtDlpErrorType::formatNotAvailable, "formatNotAvailable", DownloadErrorCode::formatUnavailable},
    {YtDlpErrorType::networkError, "networkError", DownloadErrorCode::serverError},
    {YtDlpErrorType::networkOffline, "networkOffline", DownloadErrorCode::networkOffline},
    {YtDlpErrorType::rateLimited, "rateLimited", DownloadErrorCode::rateLimited},
    {YtDlpErrorType::accessDenied, "accessDenied", DownloadErrorCode::accessDenied},
    {YtDlpErrorType::contentUnavailable, "contentUnavailable", DownloadErrorCode::contentUnavailable},
    {YtDlpErrorType::binaryNotFound, "binaryNotFound", DownloadErrorCode::ytdlpBinaryMissing},
    {YtDlpErrorType::binaryUnavailable, "binaryUnavailable", DownloadErrorCode::binaryNotAvailable},
    {YtDlpErrorType::postProcessingFailed, "postProcessingFailed", DownloadErrorCode::ffmpegError},
    {YtDlpErrorType::timeout, "timeout", DownloadErrorCode::networkTimeout},
    {YtDlpErrorType::botWall, "botWall", DownloadErrorCode::botWall},
    {YtDlpErrorType::circuitBreakerOpen, "circuitBreakerOpen", DownloadErrorCode::circuitBreakerOpen},
    {YtDlpErrorType::jsRuntimeUnavailable, "jsRuntimeUnavailable", DownloadErrorCode::jsRuntimeUnavailable},
    {YtDlpErrorType::potUnavailable, "potUnavailable", DownloadErrorCode::potUnavailable},
    {YtDlpErrorType::browserContextRequired, "browserContextRequired", DownloadErrorCode::browserContextRequired},
    {YtDlpErrorType::diskFull, "diskFull", DownloadErrorCode::diskFull},
    {YtDlpErrorType::unknown, "unknown", DownloadErrorCode::unknown},
}};

// The enum's numeric value is the row index: networkError is 5 and reads the sixth row. Reordering
// the enum, or inserting a value, without the same change in the table would silently pair types
// with wrong names and codes.
const Row& rowOf(YtDlpErrorType type) {
    return kRows[static_cast<size_t>(type)];
}
} // namespace

QString toString(YtDlpErrorType type) {
    return QString::fromLatin1(rowOf(type).name);
}

std::optional<YtDlpErrorType> ytDlpErrorTypeFromString(const QString& name) {
    for (const auto& row : kRows) {
        // The match is exact and case-sensitive: "timeout" is found, "Timeout" is not.
        if (name == QLatin1String(row.name)) {
            return row.type;
        }
    }
    // Unrecognised text gives no value rather than the type `unknown`, so callers can tell the two
    // apart.
    return std::nullopt;
}

DownloadErrorCode downloadErrorCodeFor(YtDlpErrorType type) {
    return rowOf(type).code;
}

} // namespace korvel

#pragma once

#include "core/errors/app_exception.h"

#include <QString>
#include <optional>

namespace korvel {

enum class DownloadErrorCode {
    networkOffline,
    networkTimeout,
    serverError,
    connectionRefused,
    sslError,
    videoNotFound,
    extractorOutdated,
    geoRestricted,
    loginRequired,
    membershipRequired,
    ageRestricted,
    formatUnavailable,
    rateLimited,
    circuitBreakerOpen,
    botWall,
    accessDenied,
    contentUnavailable,
    ytdlpBinaryMissing,
    binaryNotAvailable,
    ffmpegError,
    jsRuntimeUnavailable,
    potUnavailable,
    browserContextRequired,
    cookieDbLocked,
    diskFull,
    permissionDenied,
    pathNotFound,
    unknown
};

QString toString(DownloadErrorCode code);
// Exact, case-sensitive name lookup.
std::optional<DownloadErrorCode> downloadErrorCodeFromString(const QString& name);

// A failure is stored in the download record as "<code>:<detail>".
namespace DownloadErrorCodeX {
QString toStoredMessage(DownloadErrorCode code, const QString& detail);
std::optional<DownloadErrorCode> fromStoredMessage(const std::optional<QString>& stored);
QString normalizeStoredMessage(const QString& stored);
std::optional<QString> detailFromStoredMessage(const std::optional<QString>& stored);
bool isRetryable(DownloadErrorCode code);
QString localizationName(DownloadErrorCode code);
QString titleKey(DownloadErrorCode code);
QString hintKey(DownloadErrorCode code);
QString title(DownloadErrorCode code, const TextLookup& tr);
QString hint(DownloadErrorCode code, const TextLookup& tr);
} // namespace DownloadErrorCodeX

} // namespace korvel

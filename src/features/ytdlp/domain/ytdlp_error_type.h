#pragma once

#include "features/download_model/domain/entities/download_error_code.h"

#include <QString>
#include <optional>

namespace korvel {

// Why a yt-dlp run failed, as the engine tells it to the orchestration.
enum class YtDlpErrorType {
    notFound,
    geoRestricted,
    loginRequired,
    ageRestricted,
    formatNotAvailable,
    networkError,
    networkOffline,
    rateLimited,
    accessDenied,
    contentUnavailable,
    binaryNotFound,
    binaryUnavailable,
    postProcessingFailed,
    timeout,
    botWall,
    circuitBreakerOpen,
    jsRuntimeUnavailable,
    potUnavailable,
    browserContextRequired,
    diskFull,
    unknown
};

QString toString(YtDlpErrorType type);
std::optional<YtDlpErrorType> ytDlpErrorTypeFromString(const QString& name);

// The stored error code of a failure of this type; `unknown` stays unknown
// here, its effective code comes from classifying the failure line.
DownloadErrorCode downloadErrorCodeFor(YtDlpErrorType type);

} // namespace korvel

#pragma once

#include "features/download_model/domain/entities/download_error_code.h"
#include "features/ytdlp/domain/youtube_attempt_policy.h"
#include "features/ytdlp/domain/ytdlp_exception.h"
#include "features/ytdlp/domain/ytdlp_extract_options.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace korvel {

// What the extraction use case asks of the yt-dlp engine: one URL's info,
// the YouTube attempt policy, and the telemetry of each YouTube attempt.
class YtDlpExtractor {
public:
    virtual ~YtDlpExtractor() = default;
    // Throws YtDlpException for a classified failure.
    virtual QCoro::Task<YtDlpVideoInfo> extractInfo(QString url, YtDlpExtractOptions options) = 0;
    // Null until known.
    virtual const std::optional<QString>& installedVersion() const = 0;
    virtual QCoro::Task<YouTubeAttemptPolicy> resolveYouTubeAttemptPolicy() = 0;
    // The facts of the URL's last extraction, removed when taken; none when there are none.
    virtual std::optional<QVariantMap> takeAnalysisFacts(const QString& url) = 0;
    // Records one extraction attempt's outcome with the attempt's telemetry fields.
    virtual void emitYouTubeAttemptOutcome(const YouTubeAttempt& attempt, bool succeeded,
                                           std::optional<DownloadErrorCode> errorCode,
                                           std::optional<qint64> durationMs, const QVariantMap& analysis) = 0;
};

} // namespace korvel

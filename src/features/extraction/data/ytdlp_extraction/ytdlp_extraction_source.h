#pragma once

#include "features/extraction/domain/extraction/extraction_ports.h"

namespace korvel {

class YtDlpDataSource;

// Extraction over the process's yt-dlp engine.
class YtDlpExtractionSource final : public ports::YtDlpDataSource {
public:
    explicit YtDlpExtractionSource(std::shared_ptr<korvel::YtDlpDataSource> engine);

    QCoro::Task<YtDlpVideoInfo> extractInfo(QString url, YtDlpExtractOptions options) override;
    std::optional<QString> installedVersion() const override;
    QCoro::Task<YouTubeAttemptPolicy> resolveYouTubeAttemptPolicy() override;
    QVariantMap takeAnalysisFacts(const QString& url) override;
    void emitYouTubeAttemptOutcome(const YouTubeAttempt& attempt, bool succeeded,
                                   std::optional<DownloadErrorCode> errorCode,
                                   std::optional<qint64> durationMs, const QVariantMap& analysis) override;

    // The telemetry fields of an attempt.
    static QVariantMap attemptProperties(const YouTubeAttempt& attempt);

private:
    std::shared_ptr<korvel::YtDlpDataSource> m_engine;
};

} // namespace korvel

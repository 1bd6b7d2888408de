#pragma once

#include "features/downloads/domain/extraction/extraction_ports.h"

namespace korvel::bridge {
class EngineLibApi;
struct YtDlpVideoInfoDto;
} // namespace korvel::bridge

namespace korvel {

// Extraction over the engine's contained yt-dlp run. It makes one anonymous
// attempt per call and keeps no analysis facts.
class EngineYtDlpDataSource final : public ports::YtDlpDataSource {
public:
    EngineYtDlpDataSource(bridge::EngineLibApi& engine, QString binaryPath);

    QCoro::Task<ports::YtDlpVideoInfo> extractInfo(QString url, ports::YtDlpExtractOptions options) override;
    std::optional<QString> installedVersion() const override { return std::nullopt; }
    QCoro::Task<std::shared_ptr<const ports::YouTubeAttemptPolicy>> resolveYouTubeAttemptPolicy() override;
    Json takeAnalysisFacts(const QString&) override { return nullptr; }
    void emitYouTubeAttemptOutcome(const ports::YouTubeAttempt&, bool, std::optional<DownloadErrorCode>,
                                   std::optional<qint64>, const Json&) override
    {
    }

    // Exposed for tests.
    static ports::YtDlpVideoInfo fromDto(const bridge::YtDlpVideoInfoDto& dto);
    static ports::YtDlpException classify(const QString& engineMessage);

private:
    bridge::EngineLibApi& m_engine;
    QString m_binaryPath;
};

} // namespace korvel

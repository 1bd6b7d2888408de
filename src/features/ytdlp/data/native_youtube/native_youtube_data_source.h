#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <memory>

namespace korvel::bridge {
class EngineApiSource;
}

namespace korvel {

// Forwards pause, resume and cancel of native YouTube attempts to the
// engine, by download id. Nothing registers such attempts today, so every
// command answers false and the yt-dlp engine handles its own processes.
class NativeYouTubeDataSource final {
public:
    // The engine is looked up only when a command is sent, so the source
    // can be made before the bridge is up.
    explicit NativeYouTubeDataSource(std::shared_ptr<const bridge::EngineApiSource> engine);

    QCoro::Task<bool> pauseByDownloadId(qint64 downloadId);
    QCoro::Task<bool> resumeByDownloadId(qint64 downloadId);
    QCoro::Task<bool> cancelByDownloadId(qint64 downloadId);
    bool ownsAttempt(qint64 downloadId) const { return m_attempts.contains(downloadId); }
    QCoro::Task<int> activeCount();
    QCoro::Task<bool> shutdown();

private:
    QCoro::Task<bool> commandByDownloadId(qint64 downloadId, QString command);

    std::shared_ptr<const bridge::EngineApiSource> m_engine;
    QHash<qint64, QString> m_attempts;
};

} // namespace korvel

/*
 * Turns pause, resume and cancel into one shared lookup that finds the attempt registered for a
 * download id and sends the engine the command word for it. The engine's answer becomes the
 * result.
 */
#include "features/ytdlp/data/native_youtube/native_youtube_data_source.h"

#include "bridge/engine_api_source.h"
#include "bridge/engine_lib_api.h"

namespace korvel {

NativeYouTubeDataSource::NativeYouTubeDataSource(std::shared_ptr<const bridge::EngineApiSource> engine)
    : m_engine(std::move(engine)) {}

QCoro::Task<bool> NativeYouTubeDataSource::pauseByDownloadId(qint64 downloadId)
{
    return commandByDownloadId(downloadId, QStringLiteral("pause"));
}

QCoro::Task<bool> NativeYouTubeDataSource::resumeByDownloadId(qint64 downloadId)
{
    return commandByDownloadId(downloadId, QStringLiteral("resume"));
}

QCoro::Task<bool> NativeYouTubeDataSource::cancelByDownloadId(qint64 downloadId)
{
    return commandByDownloadId(downloadId, QStringLiteral("cancel"));
}

QCoro::Task<int> NativeYouTubeDataSource::activeCount() { co_return 0; }

QCoro::Task<bool> NativeYouTubeDataSource::shutdown() { co_return true; }

QCoro::Task<bool> NativeYouTubeDataSource::commandByDownloadId(qint64 downloadId, QString command)
{
    const auto attempt = m_attempts.constFind(downloadId);
    // An unknown id answers false before the engine is asked for its API, so such a command works
    // even while no engine is available.
    if (attempt == m_attempts.cend())
        co_return false;
    auto sending = m_engine->api().nativeYoutubeCommandAttempt(*attempt, command);
    co_return co_await std::move(sending);
}

} // namespace korvel

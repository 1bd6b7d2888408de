/*
 * Forwards what a yt-dlp run asks of its engine to one shared data source, so the run logic does
 * not touch that source directly. Most calls pass straight through; temp-folder questions go one
 * step further, to the source's workspaces. Choosing the YouTube attempt policy is the one
 * decision made here, and a free function flattens an attempt into a telemetry map.
 */
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"

#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"

namespace korvel {

YtDlpDataSourceRunEngine::YtDlpDataSourceRunEngine(std::shared_ptr<YtDlpDataSource> source,
                                                   PolicySource remotePolicy)
    : m_source(std::move(source))
    , m_remotePolicy(std::move(remotePolicy)) {}

std::shared_ptr<YtDlpEventStream>
YtDlpDataSourceRunEngine::downloadWithProgress(YtDlpDownloadRequest request) {
    return m_source->downloadWithProgress(std::move(request));
}

QCoro::Task<bool> YtDlpDataSourceRunEngine::cancelByDownloadId(qint64 downloadId, bool preserveWorkspace) {
    // The copy in the coroutine frame keeps the data source alive across the suspension, even if
    // this engine releases its own reference meanwhile.
    auto source = m_source;
    co_return co_await source->cancelByDownloadId(downloadId, preserveWorkspace);
}

bool YtDlpDataSourceRunEngine::isAwaitingMediaOutputSlot(qint64 downloadId) const {
    return m_source->isAwaitingMediaOutputSlot(downloadId);
}

bool YtDlpDataSourceRunEngine::ownsDownloadWork(qint64 downloadId) const {
    return m_source->ownsDownloadWork(downloadId);
}

bool YtDlpDataSourceRunEngine::prepareRetryAfterCancellation(qint64 downloadId) {
    return m_source->prepareRetryAfterCancellation(downloadId);
}

// The folder is taken by value because a coroutine keeps a reference parameter only as a
// reference, which could dangle once the caller moves on.
QCoro::Task<bool> YtDlpDataSourceRunEngine::discardTempDownload(qint64 downloadId, QString folder) {
    auto source = m_source;
    co_return co_await source->workspaces().discardTempDownload(downloadId, std::move(folder));
}

void YtDlpDataSourceRunEngine::emitYouTubeAttemptOutcome(const YouTubeAttemptOutcome& outcome) {
    m_source->emitYouTubeAttemptOutcome(outcome);
}

QCoro::Task<YouTubeAttemptPolicy> YtDlpDataSourceRunEngine::resolveYouTubeAttemptPolicy() {
    auto source = m_source;
    // The version is an input to both policy lookups below, so it is settled first; a source that
    // already knows it skips initialization.
    if (!source->installedVersion()) {
        co_await source->initialize();
    }
    // Still unknown after initialization, the version becomes an empty string and the lookup goes
    // on.
    const QString version = source->installedVersion().value_or(QString());
    if (m_remotePolicy) {
        const auto remote = co_await m_remotePolicy(version);
        // An empty remote result is no error: it falls through to the built-in policy, as does
        // having no remote source.
        if (remote) {
            co_return *remote;
        }
    }
    co_return YouTubeAttemptPolicy::builtin(version);
}

std::optional<QString> YtDlpDataSourceRunEngine::ffmpegPath() const {
    return m_source->ffmpegPath();
}

QCoro::Task<bool> YtDlpDataSourceRunEngine::ensureFFmpegOrRepair() {
    auto source = m_source;
    co_return co_await source->ensureFFmpegOrRepair();
}

std::optional<QString> YtDlpDataSourceRunEngine::installedVersion() const {
    return m_source->installedVersion();
}

QString YtDlpDataSourceRunEngine::worstCaseIsolatedTempDir() const {
    return m_source->workspaces().worstCaseIsolatedTempDir();
}

QVariantMap attemptTelemetry(const YouTubeAttempt& attempt) {
    return {{QStringLiteral("attempt_index"), attempt.stageIndex},
            {QStringLiteral("auth_mode"), toString(attempt.authMode)},
            {QStringLiteral("clients"), attempt.clients.join(QLatin1Char(','))},
            {QStringLiteral("policy_revision"), attempt.policyRevision},
            {QStringLiteral("execution_key"), attempt.executionKey},
            {QStringLiteral("transport"), toString(attempt.transport)}};
}

} // namespace korvel

#include "features/extraction/data/ytdlp_extraction/ytdlp_extraction_source.h"

#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"

namespace korvel {

YtDlpExtractionSource::YtDlpExtractionSource(std::shared_ptr<korvel::YtDlpDataSource> engine)
    : m_engine(std::move(engine)) {}

QCoro::Task<YtDlpVideoInfo> YtDlpExtractionSource::extractInfo(QString url, YtDlpExtractOptions options) {
    const std::shared_ptr<korvel::YtDlpDataSource> engine = m_engine;
    auto extraction = engine->extractInfo(std::move(url), std::move(options));
    co_return co_await std::move(extraction);
}

std::optional<QString> YtDlpExtractionSource::installedVersion() const {
    return m_engine->installedVersion();
}

QCoro::Task<YouTubeAttemptPolicy> YtDlpExtractionSource::resolveYouTubeAttemptPolicy() {
    const std::shared_ptr<korvel::YtDlpDataSource> engine = m_engine;
    auto resolving = engine->resolveYouTubeAttemptPolicy();
    co_return co_await std::move(resolving);
}

QVariantMap YtDlpExtractionSource::takeAnalysisFacts(const QString& url) {
    return m_engine->takeAnalysisFacts(url).value_or(QVariantMap());
}

void YtDlpExtractionSource::emitYouTubeAttemptOutcome(const YouTubeAttempt& attempt, bool succeeded,
                                                      std::optional<DownloadErrorCode> errorCode,
                                                      std::optional<qint64> durationMs,
                                                      const QVariantMap& analysis) {
    YouTubeAttemptOutcome outcome;
    outcome.attempt = attemptProperties(attempt);
    outcome.success = succeeded;
    outcome.errorCode = errorCode;
    outcome.durationMs = durationMs;
    outcome.analysis = analysis;
    m_engine->emitYouTubeAttemptOutcome(outcome);
}

QVariantMap YtDlpExtractionSource::attemptProperties(const YouTubeAttempt& attempt) {
    return {{QStringLiteral("attempt_index"), attempt.stageIndex},
            {QStringLiteral("auth_mode"), toString(attempt.authMode)},
            {QStringLiteral("clients"), attempt.clients},
            {QStringLiteral("policy_revision"), attempt.policyRevision},
            {QStringLiteral("policy_source"), wireValue(attempt.policySource)},
            {QStringLiteral("execution_key"), attempt.executionKey},
            {QStringLiteral("transport"), toString(attempt.transport)}};
}

} // namespace korvel

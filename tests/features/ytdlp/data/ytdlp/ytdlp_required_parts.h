#pragma once

#include "core/services/analytics/usage_events.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/services/network/user_agent_source.h"
#include "core/services/youtube_snapshot/youtube_watch_pages.h"
#include "features/download_model/domain/services/subtitles_skipped_reporter.h"
#include "features/ytdlp/data/ytdlp/ytdlp_attempt_rules.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"

#include <QList>
#include <memory>
#include <utility>

namespace korvel::test {

// One browser identity for every run.
class FixedUserAgent final : public UserAgentSource {
public:
    static constexpr char kAgent[] = "Mozilla/5.0 (X11; Linux x86_64) KorvelTest/1.0";
    QString getRandomUserAgent() override { return QString::fromLatin1(kAgent); }
};

// The remote configuration sets no policy, or the one it is given.
class FixedRemotePolicies final : public RemoteYouTubePolicies {
public:
    explicit FixedRemotePolicies(std::optional<YouTubeAttemptPolicy> policy = std::nullopt)
        : m_policy(std::move(policy)) {}
    QCoro::Task<std::optional<YouTubeAttemptPolicy>> policyFor(QString ytdlpRelease) const override {
        asked.append(ytdlpRelease);
        co_return m_policy;
    }
    mutable QStringList asked;

private:
    std::optional<YouTubeAttemptPolicy> m_policy;
};

// Every usage event, in order.
class RecordedUsageEvents final : public UsageEvents {
public:
    void track(const QString& name, const QVariantMap& properties) override {
        events.append({name, properties});
    }
    QList<std::pair<QString, QVariantMap>> events;
};

// Every list of skipped subtitle languages, in order.
class RecordedSkippedSubtitles final : public SubtitlesSkippedReporter {
public:
    void report(const QStringList& languages) const override { reports.append(languages); }
    mutable QList<QStringList> reports;
};

// The same captured page for every URL, or none.
class FixedWatchPages final : public YouTubeWatchPages {
public:
    explicit FixedWatchPages(std::optional<YouTubeWebViewSnapshot> page = std::nullopt)
        : m_page(std::move(page)) {}
    std::optional<YouTubeWebViewSnapshot> forUrl(const QString&) override { return m_page; }

private:
    std::optional<YouTubeWebViewSnapshot> m_page;
};

// What every engine is built with: a closed circuit for every site, recovery
// records that keep nothing, no HTTP recoveries under way, one browser
// identity, no remote policy, no captured pages, and reports that are kept
// and never read.
inline void bindRequiredParts(YtDlpDataSource::Dependencies& deps) {
    deps.circuitBreaker = std::make_shared<CircuitBreakerService>(std::make_shared<SteadyMonotonicClock>());
    deps.recoveryRecords = std::make_shared<YtDlpRecoveryRecords>();
    deps.httpRecovery = std::make_shared<YouTubeHttpRecovery>();
    deps.userAgents = std::make_shared<FixedUserAgent>();
    deps.youtubePolicies = std::make_shared<FixedRemotePolicies>();
    deps.usageEvents = std::make_shared<RecordedUsageEvents>();
    deps.skippedSubtitles = std::make_shared<RecordedSkippedSubtitles>();
    deps.watchPages = std::make_shared<FixedWatchPages>();
}

} // namespace korvel::test

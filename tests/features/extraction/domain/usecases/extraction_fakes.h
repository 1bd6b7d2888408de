/*
 * Provides in-memory doubles for the ports of ExtractVideoInfoUseCase. They record what they are
 * called with in public lists and answer from public members that a test sets beforehand. Delays
 * run on a ManualTimerSource, so a delayed answer arrives when the test advances the timers.
 * scriptedDependencies() binds one of each, with a shared clock and timer source.
 */
#pragma once

#include "core/services/circuit_breaker/circuit_breaker_outcomes.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "features/extraction/domain/extraction/extraction_cookie_browsers.h"
#include "features/extraction/domain/extraction/extraction_ports.h"
#include "features/extraction/domain/extraction/gallery_dl_extractor.h"
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"
#include "features/ytdlp/domain/ytdlp_extractor.h"
#include "support/manual_clock.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace korvel::test {

// A scripted answer after a delay on the manual timers.
template <class T> struct Scripted {
    // Manual time, not real time. Zero skips the wait altogether, so the answer comes without
    // suspending.
    Microseconds delay{0};
    // Must be set before the fake is asked: calling an empty std::function throws
    // std::bad_function_call. The function may itself throw to script a failure.
    std::function<T(const QString& url)> answer;
};

class FakeYtDlp final : public YtDlpExtractor {
public:
    explicit FakeYtDlp(std::shared_ptr<ManualTimerSource> timers)
        : m_timers(std::move(timers))
    {
    }

    QCoro::Task<YtDlpVideoInfo> extractInfo(QString url, YtDlpExtractOptions options) override
    {
        // Recorded before anything can fail or wait, so cancelled and failing calls are in the
        // lists too. The three lists grow together: position n in each belongs to call n.
        urls.append(url);
        attempts.append(options.youtubeAttempt);
        cancellations.append(options.cancellation);
        // Scripts are used up front to back, then fallback answers the remaining calls. With two
        // scripts, the third call gets fallback. The copy is taken before the wait, so changing
        // the members during the delay does not alter a call already under way.
        const Scripted<YtDlpVideoInfo> script = scripts.isEmpty() ? fallback : scripts.takeFirst();
        if (script.delay.count() > 0)
            co_await m_timers->delay(script.delay);
        // Looked at once, after the delay: a cancellation does not cut the wait short. Cancelled 2
        // s into a 5 s delay, the call throws at 5 s.
        if (options.cancellation && options.cancellation->isCompleted())
            throw ProcessCancelledException();
        co_return script.answer(url);
    }
    // Returns a reference to the member, so a test that changes version changes what earlier
    // callers see through it.
    const std::optional<QString>& installedVersion() const override { return version; }
    QCoro::Task<YouTubeAttemptPolicy> resolveYouTubeAttemptPolicy() override
    {
        const YouTubeAttemptPolicy current = policy;
        co_return current;
    }
    std::optional<QVariantMap> takeAnalysisFacts(const QString&) override { return std::nullopt; }
    // Keeps the auth mode and the result as one text, ending in ":ok" or ":failed"; error code,
    // number and facts are dropped.
    void emitYouTubeAttemptOutcome(const YouTubeAttempt& attempt, bool succeeded, std::optional<DownloadErrorCode>,
                                   std::optional<qint64>, const QVariantMap&) override
    {
        outcomes.append(toString(attempt.authMode) + (succeeded ? QStringLiteral(":ok") : QStringLiteral(":failed")));
    }

    QList<Scripted<YtDlpVideoInfo>> scripts;
    Scripted<YtDlpVideoInfo> fallback;
    std::optional<QString> version = QStringLiteral("2023.03.04");
    YouTubeAttemptPolicy policy = YouTubeAttemptPolicy::builtin(QStringLiteral("2023.03.04"));
    QStringList urls;
    QList<std::optional<YouTubeAttempt>> attempts;
    QList<std::shared_ptr<ProcessCancellation>> cancellations;
    QStringList outcomes;

private:
    std::shared_ptr<ManualTimerSource> m_timers;
};

// Unlike FakeYtDlp it has one script for all calls, and it records the cancellation without acting
// on it, so a cancelled call still answers.
class FakeGalleryDl final : public GalleryDlExtractor {
public:
    explicit FakeGalleryDl(std::shared_ptr<ManualTimerSource> timers)
        : m_timers(std::move(timers))
    {
    }

    QCoro::Task<bool> isAvailable() override { co_return available; }
    QCoro::Task<GalleryDlInfo> extractInfo(QString url, std::optional<QString>, std::optional<QString>,
                                           std::optional<QString>,
                                           std::shared_ptr<ProcessCancellation> cancellation) override
    {
        urls.append(url);
        cancellations.append(cancellation);
        if (script.delay.count() > 0)
            co_await m_timers->delay(script.delay);
        // Read from the member after the wait, so a script replaced during the delay decides the
        // answer.
        co_return script.answer(url);
    }
    // Goes by its own function and its own URL list, without a delay, so a test can tell the
    // resolver route from an ordinary extraction.
    QCoro::Task<GalleryDlInfo> resolveTikTokInfo(QString url, std::optional<QString>) override
    {
        resolverUrls.append(url);
        co_return resolver(url);
    }

    bool available = true;
    Scripted<GalleryDlInfo> script;
    // Fails by default, so a test that expects the resolver to deliver has to set this first.
    std::function<GalleryDlInfo(const QString&)> resolver = [](const QString&) -> GalleryDlInfo {
        throw GalleryDlException(GalleryDlErrorType::networkError, QStringLiteral("resolver down"));
    };
    QStringList urls;
    QStringList resolverUrls;
    QList<std::shared_ptr<ProcessCancellation>> cancellations;

private:
    std::shared_ptr<ManualTimerSource> m_timers;
};

// All four kinds of outcome go into one list, which keeps their order across kinds. A parser
// failure for key "a" with reason "b" reads "parser:a:b".
class RecordingBreaker final : public CircuitBreakerOutcomes {
public:
    void recordSuccess(const QString& key) override { events.append("success:" + key); }
    void recordFailure(const QString& key) override { events.append("failure:" + key); }
    void recordParserFailure(const QString& key, const QString& reason) override
    {
        events.append("parser:" + key + ":" + reason);
    }
    void releaseProbe(const QString& key) override { events.append("release:" + key); }
    QStringList events;
};

// Runtime policies that know no rule: every failure unknown, no membership,
// no manifest, no telemetry facts, and page contexts dropped.
class SilentRuntimePolicies final : public ports::ExtractionRuntimePolicies {
public:
    DownloadErrorCode classifyMessage(const QString&) const override { return DownloadErrorCode::unknown; }
    bool isMembershipRequired(const QString&) const override { return false; }
    bool isHlsManifest(const QString&) const override { return false; }
    std::optional<int> extractHttpStatusCode(const QString&) const override { return std::nullopt; }
    std::optional<QString> extractFormatProtocol(const QString&) const override { return std::nullopt; }
    void stampPageContext(const QString&, const QString&, const std::optional<QString>&, const std::optional<QString>&,
                          bool) override
    {
    }
};

// Keeps every failure report it is handed.
class RecordingFailureReports final : public ports::ExtractionFailureReports {
public:
    void report(const ports::ExtractionFailureReport& failure) override { reports.append(failure); }
    QList<ports::ExtractionFailureReport> reports;
};

// Answers every article page with `metadata`; by default one that publishes
// nothing, so the routing goes on to the extractors.
class ScriptedArticleMetadata final : public ArticleMetadataSource {
public:
    // Notes the URL, ignores the second argument and hands out a copy of metadata.
    QCoro::Task<ArticleVisualMetadata> load(QString url, std::optional<QString>) override
    {
        urls.append(url);
        ArticleVisualMetadata answer = metadata;
        co_return answer;
    }
    ArticleVisualMetadata metadata;
    QStringList urls;
};

// Every port of the use case bound, to scripted extractors on manual timers.
inline ExtractVideoInfoUseCase::Dependencies scriptedDependencies() {
    // One clock feeds both the cookie record and the timers, and the same timers serve both
    // extractors and the use case, so delays and limits are measured on one time line.
    const auto clock = std::make_shared<ManualClock>();
    const auto timers = std::make_shared<ManualTimerSource>(clock);
    ExtractVideoInfoUseCase::Dependencies deps;
    // Neither extractor has an answer yet: a test has to set one, or put its own fake in place,
    // before it runs the use case.
    deps.ytdlp = std::make_shared<FakeYtDlp>(timers);
    deps.galleryDl = std::make_shared<FakeGalleryDl>(timers);
    deps.circuitBreaker = std::make_shared<RecordingBreaker>();
    deps.policies = std::make_shared<SilentRuntimePolicies>();
    deps.cookieSources = std::make_shared<ExtractionCookieBrowsers>(clock);
    deps.failureReports = std::make_shared<RecordingFailureReports>();
    deps.articleMetadata = std::make_shared<ScriptedArticleMetadata>();
    deps.timers = timers;
    return deps;
}

} // namespace korvel::test

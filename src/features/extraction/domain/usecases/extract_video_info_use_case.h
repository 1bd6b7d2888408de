#pragma once

#include "core/errors/result.h"
#include "core/platform/timer_source.h"
#include "core/providers/shared_flights.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/extraction/domain/extraction/article_visual_metadata.h"
#include "features/extraction/domain/extraction/extraction_ports.h"
#include "features/extraction/domain/extraction/gallery_dl_extractor.h"
#include "features/extraction/domain/extraction/ytdlp_video_info_builder.h"
#include "features/extraction/domain/usecases/extraction_request.h"
#include "features/ytdlp/domain/ytdlp_extractor.h"

#include <QHash>
#include <memory>

namespace korvel {

class CircuitBreakerOutcomes;

enum class ExtractionFailureSeverity { userInduced, platformBroken };

// The one entry from a URL to its VideoInfo: routes the URL to the extractor
// that fits its site, shares identical running requests, and reports each
// outcome to the circuit breaker and each failure to telemetry.
class ExtractVideoInfoUseCase final : public std::enable_shared_from_this<ExtractVideoInfoUseCase> {
public:
    // Every port held by pointer is required: create throws naming the one
    // left unset.
    struct Dependencies {
        std::shared_ptr<YtDlpExtractor> ytdlp;
        std::shared_ptr<GalleryDlExtractor> galleryDl;
        std::shared_ptr<CircuitBreakerOutcomes> circuitBreaker;
        std::shared_ptr<ports::ExtractionFailureReports> failureReports;
        std::shared_ptr<ports::ExtractionRuntimePolicies> policies;
        std::shared_ptr<ports::ExtractionCookieSources> cookieSources;
        std::shared_ptr<ArticleMetadataSource> articleMetadata;
        std::shared_ptr<TimerSource> timers;
        TextLookup tr;
        Microseconds preferredGrace = std::chrono::milliseconds(750);
        Microseconds longWait = std::chrono::seconds(15);
        Microseconds pinterestVideoWait = std::chrono::seconds(3);
    };

    static std::shared_ptr<ExtractVideoInfoUseCase> create(Dependencies dependencies);

    QCoro::Task<Result<VideoInfo>> call(ExtractionRequest request);

    qsizetype inFlightCount() const { return m_inFlight.size(); }

    static ExtractionFailureSeverity classifySeverity(const std::exception_ptr& error);
    static QString truncateForTelemetry(const QString& text, int limit);
    static bool isFacebookCookieRequiredFailure(const QString& url, const QString& message, bool hasCookies);

private:
    using SharedResult = AsyncValue<Result<VideoInfo>>;

    struct YtdlpRoute {
        QString url;
        // The site of `url`, known before the route is taken.
        VideoPlatform platform = VideoPlatform::unknown;
        std::optional<QString> cookiesFile;
        std::optional<QString> cookiesFromBrowser;
        std::optional<QString> proxyUrl;
        bool stopOnLoginRequired = false;
        bool allowCookieSnapshot = true;
        bool skipGalleryDlFallback = false;
        std::optional<int> timeoutSecs;
        std::optional<YouTubeAttempt> youtubeAttempt;
        std::shared_ptr<ProcessCancellation> cancellation;

        // The route of a request as it stands: its URL and site, its cookies,
        // proxy and stop at a login wall.
        static YtdlpRoute of(const ExtractionRequest& request);
    };

    explicit ExtractVideoInfoUseCase(Dependencies dependencies);

    static QCoro::Task<Result<VideoInfo>> dispatchExtraction(std::shared_ptr<ExtractVideoInfoUseCase> self,
                                                             ExtractionRequest request);
    QCoro::Task<Result<VideoInfo>> runDispatch(ExtractionRequest request);
    QCoro::Task<Result<VideoInfo>> extractWithYtdlp(YtdlpRoute route);
    QCoro::Task<Result<VideoInfo>> extractWithClientFallback(ExtractionRequest request);
    // One timed YouTube attempt, reported to the engine; the result and its code.
    QCoro::Task<std::pair<Result<VideoInfo>, std::optional<DownloadErrorCode>>>
    runYouTubeAttempt(ExtractionRequest request, YouTubeAttempt attempt, bool stopOnLoginRequired);
    QCoro::Task<Result<VideoInfo>> extractWithParallelGalleryDl(ExtractionRequest request);
    QCoro::Task<Result<VideoInfo>> extractWithGalleryDl(QString url, std::optional<QString> cookiesFile,
                                                        std::optional<QString> cookiesFromBrowser,
                                                        std::optional<QString> proxyUrl,
                                                        std::shared_ptr<ProcessCancellation> cancellation);
    QCoro::Task<Result<VideoInfo>> extractWithTikwm(QString url, std::optional<QString> proxyUrl);
    // None lets the routing go on.
    QCoro::Task<std::optional<Result<VideoInfo>>> extractFromArticle(ExtractionRequest request);
    QCoro::Task<Result<VideoInfo>> extractStructuredArticleCandidate(ExtractionRequest request,
                                                                     StructuredArticleMediaCandidate candidate);
    QCoro::Task<Result<VideoInfo>> preferGalleryImageIfReady(QString url, VideoPlatform site,
                                                             Result<VideoInfo> ytdlpResult,
                                                             std::shared_ptr<SharedResult> galleryDl,
                                                             std::shared_ptr<ProcessCancellation> galleryStop);

    static Result<VideoInfo> resolveParallelResults(const Result<VideoInfo>& ytdlp, const Result<VideoInfo>& galleryDl);
    static bool isLoginRequiredResult(const Result<VideoInfo>& result);
    void settleProbeAfterUserInducedFailure(const QString& key, const std::exception_ptr& error);
    void emitExtractionFailureTelemetry(const ExtractionRequest& request, const QString& platform,
                                        const std::exception_ptr& error);
    QString readable(const std::exception_ptr& error) const;

    Dependencies m_deps;
    YtDlpVideoInfoBuilder m_builder;
    SharedFlights<Result<VideoInfo>> m_inFlight;
};

} // namespace korvel

#pragma once

#include "features/downloads/presentation/extraction_notifier.h"
#include "features/download_submission/domain/home_download_road.h"
#include "features/download_model/domain/services/url_classifier_service.h"
#include "features/url_intake/presentation/url_field_browser_fallback.h"
#include "features/url_intake/presentation/extracted_media_decision.h"
#include "features/url_intake/presentation/extraction_failure_rows.h"
#include "features/url_intake/presentation/source_dispatch.h"
#include "features/url_intake/presentation/start_reports.h"
#include "features/url_intake/presentation/start_checks.h"
#include "features/url_intake/presentation/url_field.h"
#include "features/url_intake/presentation/start_download_options.h"

#include <QHash>
#include <QObject>
#include <memory>
#include <optional>

namespace korvel {

// A single token that names a scheme other than http(s) ("javascript:",
// "file:"): never a download and never a search. A host with a port
// ("localhost:8080") is not a scheme.
bool hasForeignScheme(const QString& text);
// One link to extract, as opposed to words to search for or a list of links.
bool isSingleLink(SmartInputType kind);
// A disposed flow takes no start: the screen that still shows it must not
// swallow the person's request without a trace.
void logDroppedByDisposedFlow(const QString& start);

// One URL from the field (or a background request) to a started download:
// its scheme and length checked, inputs that are not single media handed to
// the source dispatch, the extraction begun with the URL's cookies (or a
// cached result decided at once), and the extraction's result decided or
// its failure written as a row. What was in force at the submission is kept
// until its result is decided. Results that arrive while a decision shows
// wait their turn.
class SingleUrlRoad final : public QObject {
    Q_OBJECT
public:
    // The ports of the download road this flow uses.
    struct RoadPorts {
        std::shared_ptr<IntakeSettings> settings;
        std::shared_ptr<ExtractionService> extraction;
        std::shared_ptr<StartNotices> notices;
        std::shared_ptr<MediaPreviews> previews;
        std::shared_ptr<ProxySource> proxy;
        std::shared_ptr<IntakeReports> reports;
    };

    // `flow` ends once the home flows are disposed.
    SingleUrlRoad(std::shared_ptr<HomeDownloadRoad> road, RoadPorts ports,
                  std::shared_ptr<ExtractionNotifier> extraction, StartReports& starts, UrlField& field,
                  UrlFieldBrowserFallback& browserFallback, const UrlClassifierService& classifier,
                  StartChecks& checks, ExtractedMediaDecision& decision, ExtractionFailureRows& failures,
                  SourceDispatch& dispatch, Lifetime flow, QObject* parent = nullptr);

    QCoro::Task<> start(StartDownloadOptions options);

    // The decision of one extracted URL with what was in force at its submission.
    QCoro::Task<bool> decide(VideoInfo info, std::optional<QString> requestUrl, ProxyRouteSnapshot proxyRoute);
    // Acts on the extraction state: shows its error or decides its pending result.
    void checkPendingExtraction();
    // Checks the extraction state after it changed.
    void onExtractionStateChanged();

Q_SIGNALS:
    // A request finished its admission, started or not.
    void admissionCompleted(const QString& url, bool started);

private:
    struct QueuedResult {
        VideoInfo info;
        std::optional<QString> requestUrl;
        ProxyRouteSnapshot proxyRoute;
    };
    QCoro::Task<> runExtractionPath(QString url, StartDownloadOptions options, bool background);
    // Extracts the URL with its cookies, or decides its cached result at
    // once: whether a download started, none once the request was handed to
    // the extractor (or the road is gone).
    QCoro::Task<std::optional<bool>> extractOrDecideCached(QString url, StartDownloadOptions options,
                                                           SettingsState settings, ProxyRouteSnapshot route,
                                                           bool background);
    QCoro::Task<bool> decideCachedResult(QString url, VideoInfo info, ProxyRouteSnapshot route, bool background);
    QCoro::Task<> showPendingResultDialog(VideoInfo info, ProxyRouteSnapshot proxyRoute,
                                          std::optional<QString> requestUrl);
    QCoro::Task<> handleExtractionError(QString error, std::optional<QString> requestUrl);
    // Fills the running request's row from a light preview of its URL.
    QCoro::Task<> enrichProvisionalMetadata(QString url);
    void decideQueuedResultLater();
    void captureSubmissionSnapshot(const QString& url, const SettingsState& settings,
                                   const std::optional<ActivePresetState>& presetOverride,
                                   const ProxyRouteSnapshot& route, bool suppressInteractiveFallback);
    DownloadSubmissionSnapshot takeSubmissionSnapshot(const VideoInfo& info, const ProxyRouteSnapshot& route,
                                                      const std::optional<QString>& requestUrl);
    void discardSubmission(const QString& url);
    void reportDecision(const QString& url, bool started);
    // Ends a request that started nothing: its snapshot goes and its admission completes.
    void abandon(const QString& url);
    void trackUrlPasted(const QString& url) const;
    void log(LogLevel level, const QString& line) const;
    void toast(ToastKind kind, const QString& key, const StartNotices::Arguments& arguments = {}) const;

    std::shared_ptr<HomeDownloadRoad> m_road;
    RoadPorts m_ports;
    std::shared_ptr<ExtractionNotifier> m_extraction;
    StartReports& m_starts;
    UrlField& m_field;
    UrlFieldBrowserFallback& m_browserFallback;
    const UrlClassifierService& m_classifier;
    StartChecks& m_checks;
    ExtractedMediaDecision& m_decision;
    ExtractionFailureRows& m_failures;
    SourceDispatch& m_dispatch;
    Lifetime m_flow;

    QHash<QString, DownloadSubmissionSnapshot> m_submissionSnapshots;
    bool m_resultDialogActive = false;
    std::optional<QueuedResult> m_queuedResult;
};

} // namespace korvel

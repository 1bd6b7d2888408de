#pragma once

#include "features/url_intake/domain/batch_download_plan.h"
#include "features/url_intake/domain/url_classifier_service.h"
#include "features/downloads/presentation/extraction_notifier.h"
#include "features/url_intake/domain/execution_materialization.h"
#include "features/url_intake/presentation/hero_download_admission.h"
#include "features/url_intake/data/download_road.h"
#include "features/url_intake/domain/capture_popup_reports.h"
#include "features/url_intake/domain/history_handoff.h"
#include "features/url_intake/domain/source_probes.h"
#include "features/url_intake/presentation/home_batch_download.h"
#include "features/url_intake/presentation/home_capture_decision.h"
#include "features/url_intake/presentation/home_download_decision.h"
#include "features/url_intake/presentation/home_download_prompter.h"
#include "features/url_intake/presentation/home_search_suggestions_notifier.h"
#include "features/url_intake/presentation/home_sign_in_recovery.h"
#include "features/url_intake/presentation/home_start_checks.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <memory>
#include <variant>

namespace korvel {

class DownloadsNotifier;
class ExecutionAcceptor;
class LibraryOrganizationScope;
class PlaylistSheetOpenCount;
class UrlFieldErrorNotifier;

// What the home flows need beyond the road they start through; every one is required.
struct HomeIntakePorts {
    // The process-wide downloads state: its rows and the batch sessions.
    std::shared_ptr<DownloadsNotifier> downloads;
    // The process-wide extraction state that single requests run through.
    std::shared_ptr<ExtractionNotifier> extraction;
    // The message under the URL field.
    std::shared_ptr<UrlFieldErrorNotifier> urlFieldError;
    std::shared_ptr<SourceProbes> sourceProbes;
    std::shared_ptr<CapturePopupReports> capturePopup;
    std::shared_ptr<HistoryHandoff> handoff;
    // Counts the playlist sheet while it shows.
    std::shared_ptr<PlaylistSheetOpenCount> playlistSheets;
};

struct StartDownloadOptions {
    std::optional<ActivePresetState> presetOverride;
    std::optional<ProxyRouteSnapshot> proxyRoute;
    bool suppressInteractiveFallback = false;
    bool deferPlaylistPrimaryAnalysis = false;
    std::function<void()> onBackgroundExtraction;
    // A background request for this URL: the URL field is neither read nor changed.
    std::optional<QString> backgroundRequestUrl;
};

// The home screen's download flows, headless: the header start with its
// one-at-a-time admission, the single-URL road from classification to a
// started download, extraction results and failure rows, batches of URLs
// and sign-in recovery. Owned by the provider container; views bind to it
// and show what its prompter is asked. "Still mounted" is "not disposed":
// every step after a wait re-checks it and a disposed controller starts nothing.
class HomeDownloadController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString urlText READ urlText WRITE setUrlText NOTIFY urlTextChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(QString urlFieldError READ urlFieldError NOTIFY urlFieldErrorChanged)

public:
    // A missing port throws std::invalid_argument naming it.
    HomeDownloadController(std::shared_ptr<DownloadRoad> road, std::shared_ptr<HomeDownloadPrompter> prompter,
                           HomeIntakePorts ports, QObject* parent = nullptr);
    ~HomeDownloadController() override;

    void dispose();
    bool isDisposed() const { return m_disposed; }
    // What every start of these flows goes through.
    DownloadRoad& road() const { return *m_road; }
    // The source pickers' browse adapters, for the batch import's analysis.
    SourceProbes& sourceProbes() const { return *m_intake.sourceProbes; }
    // The execution engine accepts playlist and source submissions; without
    // one, playlists are extracted like single media.
    void setExecutionAcceptor(std::weak_ptr<ExecutionAcceptor> executions) {
        m_executions = std::move(executions);
    }
    bool acceptsExecutions() const { return !m_executions.expired(); }

    // The URL field.
    QString urlText() const { return m_urlText; }
    void setUrlText(const QString& text);
    QString urlFieldError() const;
    UrlFieldErrorNotifier& urlFieldErrors() { return *m_fieldError; }
    void showUrlFieldError(const QString& key);
    Q_INVOKABLE void clearUrlFieldError();
    // The hero admission is busy, or the extraction or a batch is.
    bool isBusy() const;

    HeroDownloadAdmission& heroDownloadAdmission() { return m_heroAdmission; }
    ExtractionNotifier& extraction() { return *m_extraction; }
    const UrlClassifierService& classifier() const { return m_classifier; }

    // The header's start: one at a time; an empty field pastes the clipboard first.
    Q_INVOKABLE void startFromHeader();
    QCoro::Task<> startDownloadFromHeader();
    QCoro::Task<> startDownload(StartDownloadOptions options = {});

    // The capture popup's tokens, each read once and cleared by the next
    // decision: a direct download asked for in the popup, and its "More options".
    void setCaptureDirectDownload(const QString& url, const QString& operationId) {
        m_capture.setCaptureDirectDownload(url, operationId);
    }
    void setCaptureMoreOptions(const QString& url) { m_capture.setCaptureMoreOptions(url); }
    // A capture direct download starts even with auto-start off.
    static SettingsState downloadStartSettingsForOrigin(SettingsState settings, bool isCaptureDirect) {
        return HomeCaptureDecision::downloadStartSettingsForOrigin(std::move(settings), isCaptureDirect);
    }

    // The decision of one extracted URL (active preset, saved platform choice, or the sheet).
    QCoro::Task<bool> handleDownloadDecision(VideoInfo info, std::optional<QString> requestUrl,
                                             ProxyRouteSnapshot proxyRoute);
    static VideoInfo bindVideoInfoToDownloadRequest(VideoInfo info, const std::optional<QString>& requestUrl) {
        return HomeDownloadDecision::bindVideoInfoToDownloadRequest(std::move(info), requestUrl);
    }
    static std::optional<DownloadConfig> configFromSavedPreference(const PlatformQualityPreference& preference,
                                                                   const Quality& quality) {
        return HomeDownloadDecision::configFromSavedPreference(preference, quality);
    }
    // The "Edit" of the saved-preference toast.
    QCoro::Task<> editSavedPreference(VideoInfo info, VideoPlatform platform) {
        return m_decision.editSavedPreference(std::move(info), platform);
    }


    // Submission snapshots, keyed by the normalised URL.
    void discardDownloadSubmission(const QString& url);
    bool isBackgroundDownloadSubmission(const VideoInfo& info, const std::optional<QString>& requestUrl) const;
    bool clearUrlInputForCompletedRequest(const QString& url);

    // Extraction results and failure rows.
    void checkPendingExtraction();
    QCoro::Task<> showPendingResultDialog(VideoInfo info, ProxyRouteSnapshot proxyRoute,
                                          std::optional<QString> requestUrl);
    QCoro::Task<std::optional<DownloadEntity>> recordDownloadExtractionFailure(QString requestUrl, QString errorText);
    static std::optional<QString> usableMetadataTitle(const std::optional<QString>& title, const QString& url);
    QCoro::Task<> backfillFailedDownloadMetadata(DownloadRecords rows);
    void enrichFailedDownloadFromPreview(const VideoPreview& preview);
    bool isResultDialogActive() const { return m_resultDialogActive; }

    // One batch item: planned without starting, then executed.
    QCoro::Task<BatchDownloadPlan> planBatchDownloadDecision(VideoInfo info, ContinueTest canContinue,
                                                             int remainingCount, bool allowInteractive = true,
                                                             std::optional<ActivePresetState> presetOverride = {}) {
        return m_batch.planBatchDownloadDecision(std::move(info), std::move(canContinue), remainingCount,
                                                 allowInteractive, std::move(presetOverride));
    }

    // A list of URLs as one batch.
    QCoro::Task<> handleBatchDownload(QStringList urls) { return m_batch.handleBatchDownload(std::move(urls)); }


    // Sign-in recovery of downloads that failed for want of a sign-in.
    QCoro::Task<> handleAutoLogin(QString url, qint64 downloadId, bool forceFreshSession = false) {
        return m_signIn.handleAutoLogin(std::move(url), downloadId, forceFreshSession);
    }
    bool wasRetriedAfterLogin(qint64 downloadId) const { return m_signIn.wasRetriedAfterLogin(downloadId); }

    // The browse adapters the source pickers probe with; none until they are
    // bound. A rebuild picks up the cookie settings chosen since.
    QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> readSourceProbeFactory();
    void invalidateSourceProbeFactory();

Q_SIGNALS:
    void urlTextChanged();
    void busyChanged();
    void urlFieldErrorChanged();
    // A request handed in from outside finished its admission.
    void downloadAdmissionCompleted(const QString& url, bool started);

private:
    struct QueuedResult {
        VideoInfo info;
        std::optional<QString> requestUrl;
        ProxyRouteSnapshot proxyRoute;
    };
    // Hands a single media URL in automatic mode to a one-item source
    // execution; a library brand passes its download destination.
    QCoro::Task<bool> handOverToSourceExecution(std::optional<QString> libraryFolder);

    // Accepts a hero submission of the text: the history first, then the
    // field cleared when it still holds the text.
    QCoro::Task<> acceptHeroSubmission(SourceBrowseDownloadSubmission submission, QString submitted);
    // The dispatch of inputs that are not single media: true when handled.
    QCoro::Task<bool> openSourcePicker(QString text);
    QCoro::Task<bool> openGenericMultiItemSourceIfNeeded(QString url);
    QCoro::Task<> openPlaylistSheet(QString url, StartDownloadOptions options);
    // The sheet's picks, each dropped once the controller is disposed.
    SearchSheetCallbacks searchSheetCallbacks();
    QCoro::Task<> runSearchSheet(QString text);
    HomeDownloadPrompter::SourceAccept sourceAcceptor() const;
    HomeDownloadPrompter::PlaylistAccept playlistAcceptor() const;
    std::optional<TikTokDownloadOptions> tiktokProfile() const;
    // Fills the running request's row from a light preview of its URL.
    QCoro::Task<> enrichProvisionalMetadata(QString url);
    QCoro::Task<> runExtractionPath(QString url, StartDownloadOptions options, bool background);
    QCoro::Task<bool> decideCachedResult(QString url, VideoInfo info, ProxyRouteSnapshot route, bool background);
    void captureSubmissionSnapshot(const QString& url, const SettingsState& settings,
                                   const std::optional<ActivePresetState>& presetOverride,
                                   const ProxyRouteSnapshot& route, bool suppressInteractiveFallback);
    DownloadSubmissionSnapshot takeSubmissionSnapshot(const VideoInfo& info, const ProxyRouteSnapshot& route,
                                                      const std::optional<QString>& requestUrl);
    void completeExternalDownloadAdmission(const QString& url, bool started);
    void reportDecision(const QString& url, bool started);
    void onExtractionStateChanged();
    QCoro::Task<> handleExtractionError(QString error, std::optional<QString> requestUrl);
    // Shows the whole download history for a row handed over to it; a
    // failure is logged after `failure`, never passed on.
    QCoro::Task<> synchronizeHistoryForHandoff(QString failure);
    DownloadRecords currentRows() const;
    static QString analyticsPlatformLabel(const QString& url);
    static HomeDownloadPrompter::Arguments titleArguments(const QString& title);
    static std::optional<QString> uploaderOf(const VideoInfo& info);
    void trackUrlPasted(const QString& url) const;
    void decideQueuedResultLater();
    QCoro::Task<> headerStart();
    QString text(const QString& key) const;
    void log(LogLevel level, const QString& line) const;
    void toast(ToastKind kind, const QString& key, const HomeDownloadPrompter::Arguments& arguments = {}) const;

    static HomeIntakePorts checked(HomeIntakePorts ports);

    std::shared_ptr<DownloadRoad> m_road;
    // The road's own, which the flows read beside it.
    DownloadRoadPorts m_ports;
    HomeIntakePorts m_intake;
    // Accepts playlist and source executions. While none is bound the header
    // start takes the ordinary download flow and a playlist is extracted like
    // single media.
    std::weak_ptr<ExecutionAcceptor> m_executions;
    std::shared_ptr<HomeDownloadPrompter> m_prompter;
    UrlClassifierService m_classifier;
    HeroDownloadAdmission m_heroAdmission;
    std::shared_ptr<ExtractionNotifier> m_extraction;
    bool m_disposed = false;
    QString m_urlText;
    std::shared_ptr<UrlFieldErrorNotifier> m_fieldError;

    QHash<QString, DownloadSubmissionSnapshot> m_submissionSnapshots;
    bool m_resultDialogActive = false;
    bool m_genericSourceProbeInFlight = false;
    std::optional<QueuedResult> m_queuedResult;
    QSet<qint64> m_metadataBackfilledIds;

    HomeStartChecks m_startChecks;
    HomeCaptureDecision m_capture;
    HomeDownloadDecision m_decision;
    HomeBatchDownload m_batch;
    HomeSignInRecovery m_signIn;
};

} // namespace korvel

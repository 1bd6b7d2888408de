#pragma once

#include "core/providers/provider.h"
#include "features/download_submission/domain/batch_download_plan.h"
#include "features/download_model/domain/services/url_classifier_service.h"
#include "features/downloads/presentation/extraction_notifier.h"
#include "features/download_submission/domain/execution_materialization.h"
#include "features/download_submission/domain/home_download_road.h"
#include "features/url_intake/domain/capture_popup_reports.h"
#include "features/url_intake/domain/clipboard_preview_target.h"
#include "features/url_intake/domain/source_probes.h"
#include "features/url_intake/presentation/batch_download.h"
#include "features/url_intake/presentation/url_field_browser_fallback.h"
#include "features/url_intake/presentation/capture_popup_decision.h"
#include "features/url_intake/presentation/extracted_media_decision.h"
#include "features/url_intake/presentation/intake_prompter.h"
#include "features/url_intake/presentation/extraction_failure_rows.h"
#include "features/url_intake/presentation/url_field_start.h"
#include "features/url_intake/presentation/search_suggestions_notifier.h"
#include "features/url_intake/presentation/sign_in_recovery.h"
#include "features/url_intake/presentation/single_url_road.h"
#include "features/url_intake/presentation/source_dispatch.h"
#include "features/url_intake/presentation/start_checks.h"
#include "features/url_intake/presentation/start_reports.h"
#include "features/url_intake/presentation/url_field.h"

#include <QObject>
#include <memory>

namespace korvel {

class DownloadsNotifier;
class ExecutionAcceptanceNotices;
class ExecutionAcceptor;
class ExecutionEnginePort;
class PlaylistContextHolder;
class PlaylistSheetOpenCount;
class UrlFieldErrorNotifier;

// What the home flows need beyond the road they start through; every one is required.
struct IntakePorts {
    // The process-wide downloads state: its rows and the batch sessions.
    std::shared_ptr<DownloadsNotifier> downloads;
    // The process-wide extraction state that single requests run through.
    std::shared_ptr<ExtractionNotifier> extraction;
    // The message under the URL field.
    std::shared_ptr<UrlFieldErrorNotifier> urlFieldError;
    std::shared_ptr<SourceProbes> sourceProbes;
    std::shared_ptr<CapturePopupReports> capturePopup;
    // Counts the playlist sheet while it shows.
    std::shared_ptr<PlaylistSheetOpenCount> playlistSheets;
    // The batch's per-URL placement notes, which the row insertion takes.
    std::shared_ptr<PlaylistContextHolder> playlistContexts;
};

// The home screen's download flows, headless, each a class of its own: the
// header start, the single-URL road with its source dispatch, failure rows,
// the decision of an extracted URL, batches of URLs and sign-in recovery,
// over the URL field they share. Owned by the provider container; views bind
// to it and show what its prompter is asked. Its parts follow the flow's
// lifetime, which ends at dispose: every step after a wait re-checks it and
// a disposed controller starts nothing.
class HomeDownloadController final : public QObject, public ClipboardPreviewTarget {
    Q_OBJECT
    Q_PROPERTY(QString urlText READ urlText WRITE setUrlText NOTIFY urlTextChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(QString urlFieldError READ urlFieldError NOTIFY urlFieldErrorChanged)

public:
    // `executions` accepts playlist and source submissions; where it stores
    // none, playlists are extracted like single media. A missing port throws
    // std::invalid_argument naming it.
    HomeDownloadController(std::shared_ptr<HomeDownloadRoad> road,
                           std::shared_ptr<ExecutionAcceptor> executions,
                           std::shared_ptr<IntakePrompter> prompter, IntakePorts ports,
                           QObject* parent = nullptr);
    ~HomeDownloadController() override;

    void dispose();
    bool isDisposed() const { return m_disposal.ended(); }
    // What every start of these flows goes through.
    HomeDownloadRoad& road() const { return *m_road; }
    // The source pickers' browse adapters, for the batch import's analysis.
    SourceProbes& sourceProbes() const { return *m_intake.sourceProbes; }
    bool acceptsExecutions() const { return m_dispatch.acceptsExecutions(); }
    // What the engine accepted or refused shows through the road's notices
    // (the live watch's prompt through the prompter) and empties the field,
    // while the controller lives; a later engine replaces the one before.
    void showExecutionNotices(ExecutionEnginePort& engine);

    // The URL field.
    QString urlText() const { return m_field.text(); }
    void setUrlText(const QString& text) { m_field.setText(text); }
    QString urlFieldError() const { return m_field.error(); }
    Q_INVOKABLE void clearUrlFieldError() { m_field.clearError(); }
    // The field's URL while its last extraction failure offers the browser.
    std::shared_ptr<BrowserFallback> browserFallback() const { return m_browserFallback; }
    // The header start is busy, or the extraction, a batch or a playlist session is.
    bool isBusy() const;

    ExtractionNotifier& extraction() { return *m_intake.extraction; }
    const UrlClassifierService& classifier() const { return m_classifier; }

    // The header's start: one at a time; an empty field pastes the clipboard first.
    Q_INVOKABLE void startFromHeader();
    QCoro::Task<> startDownloadFromHeader() { return m_header.start(); }
    QCoro::Task<> startDownload(StartDownloadOptions options = {}) { return m_single.start(std::move(options)); }

    // The capture popup's tokens, each read once and cleared by the next
    // decision: a direct download asked for in the popup, and its "More options".
    void setCaptureDirectDownload(const QString& url, const QString& operationId) {
        m_capture.setCaptureDirectDownload(url, operationId);
    }
    void setCaptureMoreOptions(const QString& url) { m_capture.setCaptureMoreOptions(url); }
    // A capture direct download starts even with auto-start off.
    static SettingsState downloadStartSettingsForOrigin(SettingsState settings, bool isCaptureDirect) {
        return CapturePopupDecision::downloadStartSettingsForOrigin(std::move(settings), isCaptureDirect);
    }

    // The decision of one extracted URL (active preset, saved platform choice, or the sheet).
    QCoro::Task<bool> handleDownloadDecision(VideoInfo info, std::optional<QString> requestUrl,
                                             ProxyRouteSnapshot proxyRoute) {
        return m_single.decide(std::move(info), std::move(requestUrl), std::move(proxyRoute));
    }
    static VideoInfo bindVideoInfoToDownloadRequest(VideoInfo info, const std::optional<QString>& requestUrl) {
        return ExtractedMediaDecision::bindVideoInfoToDownloadRequest(std::move(info), requestUrl);
    }
    static std::optional<DownloadConfig> configFromSavedPreference(const PlatformQualityPreference& preference,
                                                                   const Quality& quality) {
        return ExtractedMediaDecision::configFromSavedPreference(preference, quality);
    }
    // The "Edit" of the saved-preference toast.
    QCoro::Task<> editSavedPreference(VideoInfo info, VideoPlatform platform) {
        return m_decision.editSavedPreference(std::move(info), platform);
    }


    // Empties the field when it still holds the URL of a request that completed.
    bool clearUrlInputForCompletedRequest(const QString& url) { return m_field.clearIfHolds(url); }

    // Extraction results and failure rows.
    void checkPendingExtraction() { m_single.checkPendingExtraction(); }
    QCoro::Task<std::optional<DownloadEntity>> recordDownloadExtractionFailure(QString requestUrl, QString errorText) {
        return m_failures.record(std::move(requestUrl), std::move(errorText));
    }
    static std::optional<QString> usableMetadataTitle(const std::optional<QString>& title, const QString& url) {
        return ExtractionFailureRows::usableMetadataTitle(title, url);
    }
    QCoro::Task<> backfillFailedDownloadMetadata(DownloadRecords rows) {
        return m_failures.backfill(std::move(rows));
    }
    // The clipboard radar's rich preview: into the field's provisional row and
    // a failed row of the same link.
    void showClipboardPreview(const VideoPreview& preview) override;

    // A list of URLs as one batch.
    QCoro::Task<> handleBatchDownload(QStringList urls) { return m_batch.handleBatchDownload(std::move(urls)); }


    // Sign-in recovery of downloads that failed for want of a sign-in.
    QCoro::Task<> handleAutoLogin(QString url, qint64 downloadId, bool forceFreshSession = false) {
        return m_signIn.handleAutoLogin(std::move(url), downloadId, forceFreshSession);
    }
    bool wasRetriedAfterLogin(qint64 downloadId) const { return m_signIn.wasRetriedAfterLogin(downloadId); }

    // The browse adapters the source pickers probe with; none until they are
    // bound. A rebuild picks up the cookie settings chosen since.
    QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> readSourceProbeFactory() {
        return m_dispatch.readSourceProbeFactory();
    }
    void invalidateSourceProbeFactory() { m_dispatch.invalidateSourceProbeFactory(); }

Q_SIGNALS:
    void urlTextChanged();
    void busyChanged();
    void urlFieldErrorChanged();
    // A request handed in from outside finished its admission.
    void downloadAdmissionCompleted(const QString& url, bool started);
    // A start of these flows did what the download list shows, as it happened.
    void startReported(HomeStartEvent event);

private:
    static IntakePorts checked(IntakePorts ports);

    std::shared_ptr<HomeDownloadRoad> m_road;
    IntakePorts m_intake;
    std::shared_ptr<IntakePrompter> m_prompter;
    UrlClassifierService m_classifier;
    // Ends at dispose; every part follows it through a Lifetime.
    LifetimeScope m_disposal;

    StartReports m_starts;
    UrlField m_field;
    // Shared with the header, which may outlive the flows; it follows the
    // field and the starts only while they live.
    std::shared_ptr<UrlFieldBrowserFallback> m_browserFallback;
    StartChecks m_startChecks;
    CapturePopupDecision m_capture;
    ExtractedMediaDecision m_decision;
    ExtractionFailureRows m_failures;
    SourceDispatch m_dispatch;
    SingleUrlRoad m_single;
    UrlFieldStart m_header;
    BatchDownload m_batch;
    SignInRecovery m_signIn;
    std::unique_ptr<ExecutionAcceptanceNotices> m_executionNotices;
};

// The home screen's download flows; lives as long as the container. Defined
// with the intake's other providers.
extern const Provider<HomeDownloadController> homeDownloadControllerProvider;

} // namespace korvel

#pragma once

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/network/proxy_url.h"
#include "core/platform/clock.h"
#include "features/url_intake/domain/popup_action_result.h"
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/download_model/domain/entities/download_config.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/video_preview.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"
#include "features/download_model/domain/entities/start_download_request.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/extraction/domain/usecases/extraction_request.h"
#include "features/downloads/presentation/cookie_lease_providers.h"
#include "features/settings/domain/platform_quality_preference.h"
#include "features/playlists/domain/playlist_execution_submission.h"
#include "features/settings/domain/settings_state.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/source_browse/domain/source_probe_coordinator_factory.h"
#include "features/source_browse/domain/source_browse_submission.h"
#include "features/source_browse/domain/source_input_hint.h"
#include "features/source_browse/domain/tiktok_download_options.h"
#include "features/url_intake/domain/home_library_ports.h"
#include "features/url_intake/domain/start_notices.h"
#include "features/url_intake/presentation/search_sheet_choice.h"

#include <QCoroTask>
#include <QMap>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>

namespace korvel {

class CircuitBreakerService;
class ExecutionAcceptor;
class DownloadsNotifier;
class PathService;
class ExtractionNotifier;
class PlaylistContextHolder;
class PlaylistSheetOpenCount;
class TimerSource;
class UrlFieldErrorNotifier;

// Everything the home flows show or ask through a view: toasts, the URL
// field's attention and error, and the dialogs. The flows run headless over
// any implementation; the default answers every dialog as dismissed.
class HomeDownloadPrompter : public StartNotices {
public:
    void toast(ToastKind, const QString& /*key*/, const Arguments& /*arguments*/ = {}) override {}
    // A toast with one action button, shown for the given time; a view that
    // shows no actions shows the plain toast.
    virtual void actionToast(ToastKind kind, const QString& key, const Arguments& arguments,
                             const QString& /*actionKey*/, std::function<void()> /*action*/,
                             std::chrono::milliseconds /*duration*/) {
        toast(kind, key, arguments);
    }
    // A progress toast under its id, shown or updated; the fraction is 0..1.
    virtual void progressToast(const QString& /*id*/, const QString& /*key*/, const Arguments& /*arguments*/,
                               double /*fraction*/) {}
    // Turns the progress toast into the text at full progress, or shows it
    // as a success or warning toast when the progress toast is gone.
    virtual void completeProgressToast(const QString& /*id*/, const QString& /*key*/, const Arguments& /*arguments*/,
                                       bool /*success*/) {}
    virtual void dismissToast() {}
    virtual void requestUrlAttention() {}
    virtual void revealDownloadHistory() {}
    // The batch import dialog, opened with the text; it hands its URLs to
    // the batch flow itself.
    virtual void openBatchImport(const QString& /*initialText*/) {}
    // The search sheet; what its user picked, none when closed.
    virtual QCoro::Task<std::optional<SearchSheetChoice>> showSearchSheet(QString /*text*/) {
        co_return std::nullopt;
    }
    // The source pickers; each completes when it closes and closes only once
    // `accept` has taken a submission.
    using SourceAccept = std::function<QCoro::Task<bool>(SourceBrowseDownloadSubmission)>;
    virtual QCoro::Task<> showSourceChannelDialog(QString /*url*/,
                                                  std::optional<TikTokDownloadOptions> /*profile*/,
                                                  SourceAccept /*accept*/) {
        co_return;
    }
    virtual QCoro::Task<> showSourceAuthorDialog(QString /*url*/,
                                                 std::optional<TikTokDownloadOptions> /*profile*/,
                                                 SourceAccept /*accept*/) {
        co_return;
    }
    virtual QCoro::Task<> showSourceSearchDialog(QString /*url*/,
                                                 std::optional<TikTokDownloadOptions> /*profile*/,
                                                 SourceAccept /*accept*/,
                                                 std::optional<SourceBrowseResult> /*initialResult*/) {
        co_return;
    }
    // The YouTube playlist sheet; the single video its user chose to
    // download alone, none otherwise.
    using PlaylistAccept = std::function<QCoro::Task<bool>(PlaylistExecutionSubmission)>;
    virtual QCoro::Task<std::optional<PlaylistSingleVideoChoice>>
    showPlaylistSheet(QString /*url*/, bool /*deferPrimaryAnalysis*/, PlaylistAccept /*accept*/) {
        co_return std::nullopt;
    }
    // The quick download sheet; none when closed.
    virtual QCoro::Task<std::optional<DownloadConfig>>
    chooseDownloadConfig(VideoInfo /*info*/, VideoPlatform /*platform*/,
                         std::optional<FormatPresetExtended> /*presetOverride*/, int /*remainingCount*/) {
        co_return std::nullopt;
    }
    // The site's sign-in; true when the user signed in and cookies were captured.
    virtual QCoro::Task<bool> showPlatformLoginDialog(VideoPlatform /*platform*/, QString /*loginUrl*/,
                                                      bool /*explainFirst*/) {
        co_return false;
    }
    virtual QCoro::Task<std::optional<QString>> readClipboardText() { co_return std::nullopt; }
    // The folder picker under a title that says why it opened, at the start
    // folder when given; the chosen folder, none when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSaveFolder(QString /*title*/,
                                                                 std::optional<QString> /*startFolder*/) {
        co_return std::nullopt;
    }
    // The TikTok post download dialog; the chosen outputs, none when closed.
    virtual QCoro::Task<std::optional<TikTokDownloadOptions>>
    showTikTokPostDownloadDialog(QString /*url*/, std::optional<TikTokDownloadOptions> /*initial*/) {
        co_return std::nullopt;
    }
};


// The floating capture popup's side of the downloads it asked for; each
// part may be absent when no popup is bound.
struct CapturePopupServices {
    std::function<QCoro::Task<void>(PopupActionResult)> setActionResult;
    std::function<void(QString operationId, qint64 downloadId)> registerPopupOriginatedDownloadId;
    std::function<void(QString operationId)> registerPopupStartFailure;
    // Lets the capture offer the URL again.
    std::function<void(QString url)> allowDownloadRetry;
};

// The services of the neighbours the home flows call, each a plain callable
// so the flows run over real parts in tests and over the providers in the app.
struct HomeDownloadServices {
    std::function<QCoro::Task<Result<VideoInfo>>(ExtractionRequest)> extractVideoInfo;
    // The process-wide extraction state that single requests run through.
    std::shared_ptr<ExtractionNotifier> extraction;
    std::shared_ptr<DownloadsNotifier> downloads;
    // Creates a row (the failure row of an extraction) and deletes one.
    std::function<QCoro::Task<Result<DownloadEntity>>(NewDownload)> createDownloadRow;
    std::function<QCoro::Task<void>(qint64 id)> deleteDownload;
    // Stops a download and removes what it wrote.
    std::function<QCoro::Task<void>(qint64 id)> cancelDownload;
    // Deletes a row with its file and its history entry.
    std::function<QCoro::Task<void>(qint64 id)> purgeDownload;
    // A TikTok post's catalog, freshly resolved; throws when the resolver fails.
    std::function<QCoro::Task<GalleryDlInfo>(QString url, std::optional<QString> proxyUrl)> refreshTikTokCatalog;
    // Keeps a resolved catalog for the gallery downloads that follow.
    std::function<void(QString url, GalleryDlInfo catalog, std::optional<QString> proxyUrl)> rememberResolvedInfo;
    // Fills the title, thumbnail and uploader given (the others stay).
    std::function<QCoro::Task<void>(qint64 id, std::optional<QString> title, std::optional<QString> thumbnail,
                                    std::optional<QString> uploader)>
        enrichDownloadMetadata;
    std::function<SettingsState()> settings;
    std::function<ActivePresetState()> activePreset;
    std::function<std::optional<PlatformQualityPreference>(VideoPlatform)> platformPreference;
    std::function<bool()> qualityFallbackEnabled;
    // Remembers a quality choice for its platform.
    std::function<QCoro::Task<void>(PlatformQualityPreference)> savePlatformPreference;
    // Makes a configuration's format overrides the settings' defaults; false
    // when the settings refused a write.
    std::function<QCoro::Task<bool>(DownloadConfig)> saveFormatDefaults;
    ProxyResolver proxyResolver;
    std::function<std::optional<qint64>()> speedLimitBytes;
    std::function<QCoro::Task<bool>()> isWifi;
    // Whether the managed ffmpeg is usable; none when unknown.
    std::function<std::optional<bool>()> ffmpegAvailable;
    std::function<std::optional<VideoInfo>(QString url)> cachedExtraction;
    std::function<void(QString url, VideoInfo info)> rememberExtraction;
    // The clipboard radar's current preview.
    std::function<std::optional<VideoPreview>()> radarPreview;
    std::function<QCoro::Task<std::optional<VideoPreview>>(QString url)> fetchPreview;
    std::function<void(QString event, QVariantMap properties)> track;
    std::function<void(QString type, QString titleKey, QString body)> notify;
    // The system's Downloads and Documents folders, the last resorts of a
    // save folder when the download folder setting is empty.
    std::shared_ptr<const PathService> paths;
    // The remembered TikTok output profile; none when never chosen.
    std::function<std::optional<TikTokDownloadOptions>()> tiktokDownloadProfile;
    CapturePopupServices capturePopup;
    // Accepts playlist and source executions. While none is bound the header
    // start takes the ordinary download flow and a playlist is extracted like
    // single media.
    std::weak_ptr<ExecutionAcceptor> executions;
    // The source pickers' browse adapters, once the tools are ready; while
    // absent channels and unknown pages are extracted like single media.
    std::function<QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>>()> sourceProbeFactory;
    // Drops the adapters, so the next read builds them with the current cookies.
    std::function<void()> invalidateSourceProbeFactory;
    // Brings the download history up to date for a handed-off start.
    std::function<QCoro::Task<void>()> synchronizeHistoryForHandoff;
    // Bound for a brand whose downloads need a confirmed Library Root and
    // are filed into its collections; absent otherwise.
    std::shared_ptr<HomeLibraryServices> library;
    std::shared_ptr<CircuitBreakerService> breaker;
    std::shared_ptr<PlaylistContextHolder> playlistContext;
    // Counts the playlist sheet while it shows; uncounted when absent.
    std::shared_ptr<PlaylistSheetOpenCount> playlistSheets;
    std::shared_ptr<TimerSource> timers;
    // The message under the URL field; the controller keeps its own when none is given.
    std::shared_ptr<UrlFieldErrorNotifier> urlFieldError;
    // Translations of the keys the flows write into rows, notifications and
    // notes; the keys stand for themselves when absent.
    TextLookup tr;
    std::function<QString(const QString& key, const QMap<QString, QString>& arguments)> format;
    // Keeps a folder chosen in place of a save folder that is gone where the
    // gone one was set (the active preset or the download folder setting);
    // false when the write was refused. While absent no picker opens and a
    // start whose chosen folder is gone is refused.
    std::function<QCoro::Task<bool>(QString gone, QString chosen)> replaceSaveFolder;
    RuntimeLog log;
};

} // namespace korvel

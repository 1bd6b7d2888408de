#pragma once

#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/playlist_placement.h"
#include "features/download_model/domain/entities/start_download_request.h"
#include "features/download_runtime/domain/orchestration/download_starter.h"
#include "features/download_runtime/domain/runtime/download_queue.h"
#include "features/extraction/domain/usecases/cookie_leases.h"
#include "features/extraction/domain/usecases/extraction_service.h"
#include "features/settings/domain/active_preset_state.h"
#include "features/settings/domain/platform_quality_preference.h"
#include "features/download_model/domain/services/tiktok_download_options.h"
#include "features/download_submission/domain/batch_download_plan.h"
#include "features/download_submission/domain/download_environment.h"
#include "features/download_submission/domain/download_row_commands.h"
#include "features/download_submission/domain/download_submitter.h"
#include "features/download_submission/domain/execution_materialization.h"
#include "features/library/domain/home_library_services.h"
#include "features/download_submission/domain/intake_reports.h"
#include "features/download_submission/domain/intake_settings.h"
#include "features/download_submission/domain/intake_texts.h"
#include "features/download_submission/domain/media_previews.h"
#include "features/download_submission/domain/start_notices.h"
#include "features/download_submission/domain/tiktok_catalogs.h"
#include "features/vault/domain/vault_download_outputs.h"

#include <functional>
#include <memory>

namespace korvel {

class CircuitBreakerService;
class ExtractionHistory;
class LibraryOrganizationScope;
class PageFormatChoices;
class TimerSource;

// The collaborators of the download road. Every one is required but the
// library, which only a brand that files downloads into it has.
struct DownloadRoadPorts {
    std::shared_ptr<DownloadStarter> starter;
    std::shared_ptr<CookieLeases> cookies;
    std::shared_ptr<StartNotices> notices;
    std::shared_ptr<ExtractionService> extraction;
    std::shared_ptr<ExtractionHistory> history;
    std::shared_ptr<DownloadRowCommands> rows;
    std::shared_ptr<IntakeSettings> settings;
    // The proxy each operation takes once, when it starts.
    std::shared_ptr<ProxySource> proxy;
    std::shared_ptr<MediaPreviews> previews;
    std::shared_ptr<IntakeReports> reports;
    std::shared_ptr<IntakeTexts> texts;
    std::shared_ptr<DownloadEnvironment> environment;
    std::shared_ptr<TikTokCatalogs> catalogs;
    std::shared_ptr<DownloadQueue> queue;
    std::shared_ptr<CircuitBreakerService> breaker;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<HomeLibraryServices> library;
    // Unlocks the vault and reserves its inbox folders for a start into it.
    std::shared_ptr<VaultDownloadOutputs> vault;
    // The format a page's catalog entry in the browser chose for that page.
    std::shared_ptr<PageFormatChoices> formats;
};

// The download road as the home screen's flows start through it: beside
// what durable executions ask, the extraction breaker's wait, the plan a
// preset or a lone quality makes, the start of a plan, a quality or a
// configuration into rows, the vault's inbox folders and the URL's cookies.
class HomeDownloadRoad : public DownloadSubmitter {
public:
    virtual const DownloadRoadPorts& ports() const = 0;
    virtual CookieLeases& cookies() const = 0;
    virtual DownloadRecords currentRows() const = 0;

    // Holds while the site's extraction breaker is open or probing; false
    // when the wait was given up.
    virtual QCoro::Task<bool>
    awaitExtractionBreaker(QString url, ContinueTest canContinue,
                           std::function<void(QString platform, int seconds)> onWaiting = {}) = 0;
    // The active preset, or the one given in its place.
    virtual ActivePresetState presetInForce(const std::optional<ActivePresetState>& presetOverride) const = 0;
    // The plan that needs nobody's answer (a lone quality, an image gallery,
    // the preset's match): cancelled once disposed or told to stop, none
    // matched otherwise. The active preset unless `presetOverride` is given.
    virtual BatchDownloadPlan automaticPlan(const VideoInfo& info, const ContinueTest& canContinue,
                                            const std::optional<ActivePresetState>& presetOverride) const = 0;
    // `libraryScope`: the library collection, folder and player playlist the
    // rows of the plan are filed into (an execution's organisation).
    // `reservedVaultOutputs`: the inbox folders a plan into the vault already
    // holds (a batch reserves for all its items at once); without them the
    // start reserves its own. What no row takes is given back.
    // `placement`: the playlist or batch group the plan's item joins.
    virtual QCoro::Task<BatchDownloadDecision>
    executeBatchDownloadPlan(VideoInfo info, BatchDownloadPlan plan, ContinueTest canContinue,
                             ProxyRouteSnapshot proxyRoute, SettingsState settings,
                             std::shared_ptr<LibraryOrganizationScope> libraryScope = {},
                             QList<VaultOutputFolder> reservedVaultOutputs = {},
                             std::optional<PlaylistPlacement> placement = {}) = 0;

    // The start of one quality, or of every quality a configuration selects.
    // `reservedVaultOutput`: the inbox folder a start into the vault already
    // holds (one of its configuration's outputs); without it such a start
    // reserves its own. It is given back when no row takes it.
    // `placement`: the playlist or batch group the start's row joins; of a
    // configuration's outputs only the first that starts joins it, so one row
    // stands for the item in its group.
    virtual QCoro::Task<DownloadStartResult> startDownloadWithQuality(
        VideoInfo info, Quality quality, std::optional<DownloadConfig> config, ProxyRouteSnapshot proxyRoute,
        SettingsState settings, std::optional<QString> basePathOverride = {}, ContinueTest canContinue = {},
        bool forceStartPaused = false, std::optional<DownloadSourceIdentityScope> sourceIdentity = {},
        std::shared_ptr<LibraryOrganizationScope> libraryScope = {},
        std::optional<VaultOutputFolder> reservedVaultOutput = {},
        std::optional<PlaylistPlacement> placement = {}) = 0;
    virtual QCoro::Task<bool> startDownloadWithConfig(
        VideoInfo info, DownloadConfig config, std::function<void(const DownloadStartResult&)> onOutput,
        ProxyRouteSnapshot proxyRoute, std::optional<SettingsState> settings, ContinueTest canContinue = {},
        std::optional<QString> basePathOverride = {}, bool forceStartNow = false,
        std::optional<DownloadSourceIdentityScope> sourceIdentity = {},
        std::shared_ptr<LibraryOrganizationScope> libraryScope = {},
        std::optional<TikTokDownloadOptions> tiktokOptions = {},
        QList<VaultOutputFolder> reservedVaultOutputs = {},
        std::optional<PlaylistPlacement> placement = {}) = 0;
    // One inbox folder per output of a start into the vault, all under one
    // lease (`leaseId`, a fresh one when empty), after the vault is unlocked;
    // otherwise why there are none: locked, refused or given up.
    virtual QCoro::Task<VaultOutputReservation> reserveVaultBatchOutputs(ContinueTest canContinue, int count,
                                                                         QString leaseId = {}) = 0;
    // The URL's cookie lease; a failed read is logged at `level` after
    // `failure` and gives none.
    virtual QCoro::Task<CookieLease> leaseCookiesFor(QString url, LogLevel level, QString failure) = 0;
    // Keeps the platform choice; false when the store refused it.
    virtual QCoro::Task<bool> keepPlatformPreference(PlatformQualityPreference preference) = 0;
    virtual QString activePresetDownloadDescription(const ActivePresetState& state) const = 0;

    // Stops and purges downloads that a start left half done.
    static QCoro::Task<> discardStartedDownloads(std::shared_ptr<DownloadRowCommands> rows,
                                                 QList<qint64> ids);
    // The platform choice a configuration that asks to be remembered saves.
    static PlatformQualityPreference preferenceFromConfig(const DownloadConfig& config,
                                                          VideoPlatform platform);
    static StartNotices::Arguments preferenceSavedArguments(const QString& platform, const QString& quality);
};

} // namespace korvel

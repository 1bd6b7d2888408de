#pragma once

#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/start_download_request.h"
#include "features/download_runtime/domain/orchestration/download_starter.h"
#include "features/extraction/domain/usecases/extraction_service.h"
#include "features/source_browse/domain/tiktok_download_options.h"
#include "features/url_intake/data/download_row_commands.h"
#include "features/url_intake/domain/batch_download_plan.h"
#include "features/url_intake/domain/cookie_leases.h"
#include "features/url_intake/domain/download_environment.h"
#include "features/download_runtime/domain/runtime/download_queue.h"
#include "features/url_intake/domain/download_submitter.h"
#include "features/url_intake/domain/execution_materialization.h"
#include "features/url_intake/domain/home_library_ports.h"
#include "features/url_intake/domain/intake_reports.h"
#include "features/url_intake/domain/intake_settings.h"
#include "features/url_intake/domain/intake_texts.h"
#include "features/url_intake/domain/media_previews.h"
#include "features/url_intake/domain/start_notices.h"
#include "features/url_intake/domain/tiktok_catalogs.h"
#include "features/url_intake/domain/tiktok_execution_options_resolver.h"
#include "features/vault/domain/vault_download_outputs.h"
#include "features/ytdlp/data/extraction_history/extraction_history.h"

#include <QObject>
#include <memory>
#include <variant>

namespace korvel {

class CircuitBreakerService;
class LibraryOrganizationScope;
class PlaylistContextHolder;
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
    std::shared_ptr<MediaPreviews> previews;
    std::shared_ptr<IntakeReports> reports;
    std::shared_ptr<IntakeTexts> texts;
    std::shared_ptr<DownloadEnvironment> environment;
    std::shared_ptr<TikTokCatalogs> catalogs;
    std::shared_ptr<DownloadQueue> queue;
    std::shared_ptr<CircuitBreakerService> breaker;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<PlaylistContextHolder> playlistContexts;
    std::shared_ptr<HomeLibraryServices> library;
    // Unlocks the vault and reserves its inbox folders for a start into it.
    std::shared_ptr<VaultDownloadOutputs> vault;
};

// Asked again before every expensive step of a start; false abandons it.
using ContinueTest = std::function<bool()>;
inline bool canContinueNow(const ContinueTest& canContinue) {
    return !canContinue || canContinue();
}

// Where a start saves inside the library and what its row is filed into.
struct HomeLibraryStartFolder {
    QString folder;
    LibraryFiling filing;
};

// The download road without a screen: the extraction breaker, extraction
// with the URL's cookies, the plan a preset or a lone quality makes, and the
// start of a plan into a row (save folder, library filing, request). Owned
// by the container; the URL field's flows and durable executions both start
// through it, and it asks nobody: what it has to say goes to its notices.
// Once disposed, every step after a wait ends as cancelled.
class DownloadRoad final : public QObject, public DownloadSubmitter {
public:
    // A missing required port throws std::invalid_argument naming it.
    explicit DownloadRoad(DownloadRoadPorts ports);
    ~DownloadRoad() override;

    void dispose() { m_disposal.end(); }
    const DownloadRoadPorts& ports() const { return m_ports; }
    CookieLeases& cookies() const { return *m_ports.cookies; }
    DownloadRecords currentRows() const;

    bool isShutDown() const override { return m_disposal.ended(); }
    SettingsState currentSettings() const override;
    ProxyRouteSnapshot currentProxyRoute() const override;
    TextLookup translations() const override;
    std::shared_ptr<HomeLibraryServices> library() const override { return m_ports.library; }

    QCoro::Task<std::optional<VideoPreview>> preview(QString url) override;
    QCoro::Task<bool> waitForExtraction(QString url, ContinueTest canContinue) override;
    QCoro::Task<Result<VideoInfo>> extract(ExtractionRequest request) override;
    QCoro::Task<Result<BatchDownloadDecision>> startExtracted(ExtractedItemStart start,
                                                              ContinueTest canContinue) override;
    // Every chosen output of a TikTok post becomes a download of its own, all or none.
    QCoro::Task<PlaylistMaterializationResult>
    startTikTokItem(PlaylistExecutionItem item, std::optional<VideoPreview> preview, ProxyRouteSnapshot route,
                    PlaylistMaterializationSession session, SettingsState settings) override;

    // Holds while the site's extraction breaker is open or probing; false
    // when the wait was given up.
    QCoro::Task<bool>
    awaitExtractionBreaker(QString url, ContinueTest canContinue,
                           std::function<void(QString platform, int seconds)> onWaiting = {});
    // The active preset, or the one given in its place.
    ActivePresetState presetInForce(const std::optional<ActivePresetState>& presetOverride) const;
    // The plan that needs nobody's answer (a lone quality, an image gallery,
    // the preset's match): cancelled once disposed or told to stop, none
    // matched otherwise. The active preset unless `presetOverride` is given.
    BatchDownloadPlan automaticPlan(const VideoInfo& info, const ContinueTest& canContinue,
                                    const std::optional<ActivePresetState>& presetOverride) const;
    // `libraryScope`: the library collection, folder and player playlist the
    // rows of the plan are filed into (an execution's organisation).
    // `reservedVaultOutputs`: the inbox folders a plan into the vault already
    // holds (a batch reserves for all its items at once); without them the
    // start reserves its own. What no row takes is given back.
    QCoro::Task<BatchDownloadDecision>
    executeBatchDownloadPlan(VideoInfo info, BatchDownloadPlan plan, ContinueTest canContinue,
                             ProxyRouteSnapshot proxyRoute, SettingsState settings,
                             std::shared_ptr<LibraryOrganizationScope> libraryScope = {},
                             QList<VaultOutputFolder> reservedVaultOutputs = {});

    // The start of one quality, or of every quality a configuration selects.
    // `reservedVaultOutput`: the inbox folder a start into the vault already
    // holds (one of its configuration's outputs); without it such a start
    // reserves its own. It is given back when no row takes it.
    QCoro::Task<DownloadStartResult> startDownloadWithQuality(
        VideoInfo info, Quality quality, std::optional<DownloadConfig> config, ProxyRouteSnapshot proxyRoute,
        SettingsState settings, std::optional<QString> basePathOverride = {}, ContinueTest canContinue = {},
        bool forceStartPaused = false, std::optional<DownloadSourceIdentityScope> sourceIdentity = {},
        std::shared_ptr<LibraryOrganizationScope> libraryScope = {},
        std::optional<VaultOutputFolder> reservedVaultOutput = {});
    QCoro::Task<bool> startDownloadWithConfig(
        VideoInfo info, DownloadConfig config, std::function<void(const DownloadStartResult&)> onOutput,
        ProxyRouteSnapshot proxyRoute, std::optional<SettingsState> settings, ContinueTest canContinue = {},
        std::optional<QString> basePathOverride = {}, bool forceStartNow = false,
        std::optional<DownloadSourceIdentityScope> sourceIdentity = {},
        std::shared_ptr<LibraryOrganizationScope> libraryScope = {},
        std::optional<TikTokDownloadOptions> tiktokOptions = {},
        QList<VaultOutputFolder> reservedVaultOutputs = {});
    // The folder a start saves into when nothing overrides it.
    QString resolveBatchDownloadBasePath() const;
    // One inbox folder per output of a start into the vault, all under one
    // lease (`leaseId`, a fresh one when empty), after the vault is unlocked;
    // otherwise why there are none: locked, refused or given up.
    QCoro::Task<VaultOutputReservation>
    reserveVaultBatchOutputs(ContinueTest canContinue, int count, QString leaseId = {});
    // The URL's cookie lease; a failed read is logged at `level` after
    // `failure` and gives none.
    QCoro::Task<CookieLease> leaseCookiesFor(QString url, LogLevel level, QString failure);
    // Stops and purges downloads that a start left half done.
    static QCoro::Task<> discardStartedDownloads(std::shared_ptr<DownloadRowCommands> rows, QList<qint64> ids);

    // The platform choice a configuration that asks to be remembered saves,
    // and its write; false when the store refused it.
    static PlatformQualityPreference preferenceFromConfig(const DownloadConfig& config,
                                                          VideoPlatform platform);
    QCoro::Task<bool> keepPlatformPreference(PlatformQualityPreference preference);
    static StartNotices::Arguments preferenceSavedArguments(const QString& platform, const QString& quality);
    QString activePresetDownloadDescription(const ActivePresetState& state) const;

private:
    struct OutputTally {
        int started = 0;
        int cancelled = 0;
        QList<qint64> startedIds;
    };

    ContinueTest stillMountedTest() const;
    static std::function<void(const DownloadStartResult&)>
    outputCounter(const std::shared_ptr<OutputTally>& tally);
    QString presetConfigSummary(const FormatPresetExtended& preset) const;
    QCoro::Task<> rememberPlatformChoice(VideoPlatform platform, DownloadConfig config);
    QCoro::Task<> saveOverridesAsDefaults(DownloadConfig config);
    // One TikTok post of an execution, and the outputs it started so far.
    struct TikTokPostRun {
        QString url;
        qint64 position = 0;
        TikTokExecutionOptionsResolution stored;
        std::optional<VideoPreview> preview;
        ProxyRouteSnapshot proxyRoute;
        PlaylistMaterializationSession session;
        SettingsState settings;
        std::shared_ptr<QList<qint64>> started;
    };
    // Starts each chosen output of the post; fails at the first output that
    // could not start, leaving what did start in `run.started`.
    QCoro::Task<PlaylistMaterializationResult> startTikTokOutputs(TikTokPostRun run);
    // The outputs of one TikTok post, started inside the post's own library folder.
    QCoro::Task<bool> startTikTokPostInLibraryFolder(
        VideoInfo info, DownloadConfig config, std::function<void(const DownloadStartResult&)> onOutput,
        ProxyRouteSnapshot proxyRoute, std::optional<SettingsState> settings, ContinueTest canContinue,
        std::optional<QString> basePathOverride, bool forceStartNow, TikTokDownloadOptions options);
    // The library side of a start (a brand with a Library Root): the folder
    // inside the library and the collection the row is filed into, or the
    // result that ends the start.
    QCoro::Task<std::variant<HomeLibraryStartFolder, DownloadStartResult>>
    resolveLibraryStartFolder(QString baseFolder, std::optional<QString> configOverride,
                              std::optional<QString> baseOverride,
                              std::shared_ptr<LibraryOrganizationScope> scope);
    // Shows why the library could not give a folder; the start ends with it.
    DownloadStartResult libraryStartFailure(const std::exception_ptr& error);
    QCoro::Task<std::optional<QString>> prepareSaveFolder(QString folder, VideoPlatform platform,
                                                          MediaType mediaKind, bool organise);
    StartDownloadRequest startRequestFor(const VideoInfo& info, const Quality& quality,
                                         const std::optional<DownloadConfig>& config,
                                         const SettingsState& settings, const QString& saveFolder,
                                         const ProxyRouteSnapshot& route, const CookieLease& cookies,
                                         bool startDeferred) const;
    int adaptiveSegments(const SettingsState& settings) const;
    QString downloadStartFailureMessage(const std::exception_ptr& error) const;
    static std::function<void(const QString&)>
    noticeKeeper(const std::shared_ptr<std::optional<QString>>& notice);
    void trackQualitySelected(const Quality& quality, const VideoInfo& info) const;
    void trackDownloadEntry(const DownloadEntity& row) const;
    static StartNotices::Arguments partialArguments(int started, int total, int failed);
    static StartNotices::Arguments countArguments(int count);
    // The started-downloads toast's key: the plural form the language's rules
    // give the count (the formatting locale follows the language), or "other"
    // when the current file lacks that form.
    QString startedDownloadingKey(int count) const;
    static StartNotices::Arguments messageArguments(const QString& message);
    QString text(const QString& key) const { return m_ports.texts->translate(key); }
    void log(LogLevel level, const QString& line) const;
    void toast(ToastKind kind, const QString& key, const StartNotices::Arguments& arguments = {}) const;

    static DownloadRoadPorts checked(DownloadRoadPorts ports);

    DownloadRoadPorts m_ports;
    // Ends at dispose or with the road; every step after a wait follows it.
    LifetimeScope m_disposal;
};

} // namespace korvel

#pragma once

#include "core/utils/async/lifetime.h"
#include "features/extraction/domain/history/extraction_history.h"
#include "features/extraction/domain/usecases/site_breaker_wait.h"
#include "features/download_submission/domain/home_download_road.h"
#include "features/download_submission/domain/tiktok_execution_options_resolver.h"

#include <QObject>
#include <memory>
#include <variant>

namespace korvel {

// Where a start saves inside the library and what its row is filed into.
struct HomeLibraryStartFolder {
    QString folder;
    LibraryFiling filing;
};

// The download road without a screen: the extraction breaker's wait, the
// plan a preset or a lone quality makes, and the start of a plan into a row
// (save folder, library filing, request). Owned by the container; the URL
// field's flows and durable executions both start through it, and it asks
// nobody: what it has to say goes to its notices. Once disposed, every step
// after a wait ends as cancelled.
class DownloadRoad final : public QObject, public HomeDownloadRoad {
public:
    // A missing required port throws std::invalid_argument naming it.
    explicit DownloadRoad(DownloadRoadPorts ports);
    ~DownloadRoad() override;

    void dispose() { m_disposal.end(); }
    const DownloadRoadPorts& ports() const override { return m_ports; }
    CookieLeases& cookies() const override { return *m_ports.cookies; }
    DownloadRecords currentRows() const override;

    bool isShutDown() const override { return m_disposal.ended(); }
    SettingsState currentSettings() const override;
    QString baseFolder() const override;
    ProxyRouteSnapshot currentProxyRoute() const override;
    TextLookup translations() const override;
    std::shared_ptr<HomeLibraryServices> library() const override { return m_ports.library; }

    QCoro::Task<std::optional<VideoPreview>> preview(QString url) override;
    QCoro::Task<Result<BatchDownloadDecision>> startExtracted(ExtractedItemStart start,
                                                              ContinueTest canContinue) override;
    // Every chosen output of a TikTok post becomes a download of its own, all or none.
    QCoro::Task<PlaylistMaterializationResult>
    startTikTokItem(MaterializedItem item, std::optional<VideoPreview> preview, ProxyRouteSnapshot route,
                    PlaylistMaterializationSession session, SettingsState settings) override;

    QCoro::Task<bool>
    awaitExtractionBreaker(QString url, ContinueTest canContinue,
                           std::function<void(QString platform, int seconds)> onWaiting = {}) override;
    ActivePresetState presetInForce(const std::optional<ActivePresetState>& presetOverride) const override;
    BatchDownloadPlan automaticPlan(const VideoInfo& info, const ContinueTest& canContinue,
                                    const std::optional<ActivePresetState>& presetOverride) const override;
    QCoro::Task<BatchDownloadDecision>
    executeBatchDownloadPlan(VideoInfo info, BatchDownloadPlan plan, ContinueTest canContinue,
                             ProxyRouteSnapshot proxyRoute, SettingsState settings,
                             std::shared_ptr<LibraryOrganizationScope> libraryScope = {},
                             QList<VaultOutputFolder> reservedVaultOutputs = {},
                             std::optional<PlaylistPlacement> placement = {}) override;
    QCoro::Task<DownloadStartResult> startDownloadWithQuality(
        VideoInfo info, Quality quality, std::optional<DownloadConfig> config, ProxyRouteSnapshot proxyRoute,
        SettingsState settings, std::optional<QString> basePathOverride = {}, ContinueTest canContinue = {},
        bool forceStartPaused = false, std::optional<DownloadSourceIdentityScope> sourceIdentity = {},
        std::shared_ptr<LibraryOrganizationScope> libraryScope = {},
        std::optional<VaultOutputFolder> reservedVaultOutput = {},
        std::optional<PlaylistPlacement> placement = {}) override;
    QCoro::Task<bool> startDownloadWithConfig(
        VideoInfo info, DownloadConfig config, std::function<void(const DownloadStartResult&)> onOutput,
        ProxyRouteSnapshot proxyRoute, std::optional<SettingsState> settings, ContinueTest canContinue = {},
        std::optional<QString> basePathOverride = {}, bool forceStartNow = false,
        std::optional<DownloadSourceIdentityScope> sourceIdentity = {},
        std::shared_ptr<LibraryOrganizationScope> libraryScope = {},
        std::optional<TikTokDownloadOptions> tiktokOptions = {},
        QList<VaultOutputFolder> reservedVaultOutputs = {},
        std::optional<PlaylistPlacement> placement = {}) override;
    QCoro::Task<VaultOutputReservation> reserveVaultBatchOutputs(ContinueTest canContinue, int count,
                                                                 QString leaseId = {}) override;
    QCoro::Task<CookieLease> leaseCookiesFor(QString url, LogLevel level, QString failure) override;
    QCoro::Task<bool> keepPlatformPreference(PlatformQualityPreference preference) override;
    QString activePresetDownloadDescription(const ActivePresetState& state) const override;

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
    // One output's start into the destination its start decided.
    QCoro::Task<DownloadStartResult>
    startDownloadInto(VideoInfo info, Quality quality, std::optional<DownloadConfig> config,
                      ProxyRouteSnapshot proxyRoute, SettingsState settings, StartDestination destination,
                      ContinueTest canContinue, bool forceStartPaused,
                      std::optional<DownloadSourceIdentityScope> sourceIdentity,
                      std::shared_ptr<LibraryOrganizationScope> libraryScope,
                      std::optional<VaultOutputFolder> reservedVaultOutput,
                      std::optional<PlaylistPlacement> placement);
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
    SiteBreakerWait m_breakerWait;
    // Ends at dispose or with the road; every step after a wait follows it.
    LifetimeScope m_disposal;
};

} // namespace korvel

/*
 * Builds the host of the download views from the provider container, and adapts the container's
 * objects to the small interfaces those views take. The adapters for the panel, the settings
 * section and the navigation hold weak pointers, so a call made after their object has gone does
 * nothing or answers 0. createDownloadDetailHost gathers the parts of three models, gives them the
 * same objects where they must share state, and moves everything into the host.
 */
#include "features/download_detail/wiring/download_detail_binding.h"

#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/services/web_view/web_view_providers.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/media_output/wiring/media_output_providers.h"
#include "features/download_detail/presentation/download_detail_host.h"
#include "features/download_detail/presentation/failure_views.h"
#include "features/incidents/data/failure_advice_notifier.h"
#include "features/incidents/wiring/incident_view_providers.h"
#include "features/incidents/domain/incident_card_providers.h"
#include "features/incidents/wiring/incident_watcher_provider.h"
#include "features/download_detail/presentation/network_settings_opener.h"
#include "features/download_detail/presentation/panel_track_source.h"
#include "features/download_detail/presentation/shown_detail_panel.h"
#include "features/download_detail/presentation/source_login_retry.h"
#include "features/download_runtime/wiring/stored_download_rows_provider.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/executions/wiring/execution_port_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/playback_state/wiring/player_state_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/presentation/settings_section.h"
#include "features/shell/presentation/right_panel_notifier.h"
#include "features/shell/wiring/right_panel_provider.h"

namespace korvel {

namespace {

// A sign-in drops the URL's cookie file, so the next reader makes it anew.
class LeasedSignInCookies final : public SignInCookies {
public:
    explicit LeasedSignInCookies(CookieLeaseEntries leases)
        : m_leases(std::move(leases)) {}
    // Only marks the URL's lease as out of date; no cookies are written here. SourceLoginRetry
    // calls this between the sign-in and the retry.
    void refreshFor(const QString& sourceUrl) override { m_leases(sourceUrl).invalidate(); }

private:
    CookieLeaseEntries m_leases;
};

// The settings page opened on its advanced section, where the connection is set up.
class AdvancedSettingsPage final : public NetworkSettingsOpener {
public:
    AdvancedSettingsPage(std::weak_ptr<SettingsSectionRequest> section, std::weak_ptr<NavigationNotifier> navigation)
        : m_section(std::move(section)), m_navigation(std::move(navigation)) {}
    void openNetworkSettings() override {
        // The section is requested before the page is opened, so the request is already there when
        // the settings tab appears. The two steps are independent: if one object has gone, the
        // other step still runs.
        if (const auto request = m_section.lock())
            request->request(SettingsSection::advanced);
        if (const auto nav = m_navigation.lock())
            nav->navigateToTab(Destination::settings);
    }

private:
    std::weak_ptr<SettingsSectionRequest> m_section;
    std::weak_ptr<NavigationNotifier> m_navigation;
};

// The window's right panel.
class RightPanelDetail final : public ShownDetailPanel {
public:
    explicit RightPanelDetail(std::weak_ptr<RightPanelNotifier> panel) : m_panel(std::move(panel)) {}
    // Answers 42 while the panel shows the detail of download 42, and 0 when it shows something
    // else or has gone. The locked pointer keeps the notifier alive through both questions.
    qint64 shownDownloadId() const override {
        const auto notifier = m_panel.lock();
        return notifier && notifier->isDetail() ? notifier->downloadId() : 0;
    }
    void closePanel() override {
        if (const auto notifier = m_panel.lock())
            notifier->showQuickStart();
    }

private:
    // Weak, so this adapter doesn't extend the panel notifier's life.
    std::weak_ptr<RightPanelNotifier> m_panel;
};

// The failure views the incident sources make.
class IncidentFailureViews final : public FailureViews {
public:
    // The cookies come as a CurrentValue, which is asked on each call, not as a value fixed when
    // the views are built.
    IncidentFailureViews(FailureViewSources sources, CurrentValue<AsyncValue<QList<PlatformCookie>>> platformCookies)
        : m_sources(std::move(sources))
        , m_platformCookies(std::move(platformCookies)) {}
    std::shared_ptr<AsyncValue<QList<PlatformCookie>>> platformCookies() override { return m_platformCookies(); }
    // The sources are keyed by text, so download 42 is looked up as "42"; the second pair of
    // parentheses then fetches the cell for that key.
    std::shared_ptr<StateCell<bool>> signInSuppressed(qint64 downloadId) override {
        return m_sources.signInSuppressed(QString::number(downloadId))();
    }
    FailureAdviceModel* createAdvice(const DownloadEntity& download, QObject* parent) override {
        return createFailureAdvice(m_sources, download, parent);
    }
    SupportFailureSectionModel* createSupportSection(const DownloadEntity& download, QObject* parent) override {
        return createSupportFailureSection(m_sources, download, parent);
    }
    std::shared_ptr<AdviceRetryLog> advice() override { return m_sources.advice(); }

private:
    FailureViewSources m_sources;
    CurrentValue<AsyncValue<QList<PlatformCookie>>> m_platformCookies;
};

} // namespace

// Each call makes a new object, but the sources behind it come from the same container.
std::shared_ptr<FailureViews> failureViews(ProviderContainer& container) {
    return std::make_shared<IncidentFailureViews>(FailureViewSources::of(container),
                                                  CurrentValue(container, allPlatformCookiesProvider));
}

std::shared_ptr<SignInCookies> signInCookies(ProviderContainer& container) {
    return std::make_shared<LeasedSignInCookies>(CookieLeaseEntries(container, cookiesFileForUrlProvider));
}

// The pointer parameters are moved into `deps` on the way, so later lines must take them from
// there: `frames`, for example, is empty once deps.frames is set.
DownloadDetailHost* createDownloadDetailHost(ProviderContainer& container, std::shared_ptr<DetailDownloadActions> actions,
                                             PanelPlayerModel::Deps players, std::shared_ptr<FrameScheduler> frames, std::shared_ptr<SiteLogin> login,
                                             QObject* parent) {
    DownloadDetailModel::Deps deps;
    deps.downloads = container.readShared(downloadsNotifierProvider);
    deps.actions = std::move(actions);
    deps.failureViews = failureViews(container);
    deps.frames = std::move(frames);
    // One retry object serves both the download and the execution views. Its set of running keys
    // is therefore shared, which is what stops a second sign-in for the same key from another
    // view.
    deps.signIn = std::make_shared<SourceLoginRetry>(std::move(login), signInCookies(container));
    deps.liveProgress = container.readShared(downloadProgressRegistryProvider);
    deps.encodes = container.readShared(mediaOutputProgressProvider);
    // Kept in a local because both the detail model and the tabs need it, and `deps` has been
    // moved from by the time the host is built.
    const std::shared_ptr<StoredDownloadRows> stored = container.readShared(storedDownloadRowsProvider);
    deps.stored = stored;
    deps.clock = container.readShared(clockProvider);
    deps.timers = container.readShared(timerSourceProvider);
    // The shared pointer read here turns into the adapter's weak one. The execution and tab parts
    // below hold the same notifier strongly.
    deps.panel = std::make_shared<RightPanelDetail>(container.readShared(rightPanelProvider));
    deps.networkSettings = std::make_shared<AdvancedSettingsPage>(container.readShared(settingsInitialSectionProvider),
                                                                  container.readShared(navigationProvider));
    ExecutionDetailModel::Deps executions;
    executions.sessions = container.readShared(playlistExecutionSessionListProvider);
    executions.summaries = container.readShared(playlistExecutionHistorySummaryWatchProvider);
    // These parts are copied from `deps`, so this block has to stay ahead of the move into the
    // host. Sharing them lets the execution views work with the same downloads, frame scheduler,
    // sign-in and settings opener as the download views.
    executions.downloads = deps.downloads;
    executions.panel = container.readShared(rightPanelProvider);
    executions.frames = deps.frames;
    executions.signIn = deps.signIn;
    executions.networkSettings = deps.networkSettings;
    // Filled by position, so the order must match the fields of PanelTabsModel::Deps: queue,
    // panel, audio track, subtitle track, track source, stored rows. The two track cells have the
    // same type, and swapping them would still compile but send audio choices to the subtitle
    // cell.
    PanelTabsModel::Deps tabs{container.readShared(playbackQueueProvider), container.readShared(rightPanelProvider),
                              container.readShared(currentAudioTrackProvider), container.readShared(currentSubtitleTrackProvider),
                              mediaPlayerTrackSource(), stored};
    // The four sets of parts are moved, so nothing may read them after this line.
    return new DownloadDetailHost(std::move(deps), std::move(executions), std::move(players), std::move(tabs), parent);
}

} // namespace korvel

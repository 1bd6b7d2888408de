/*
 * Opens the dialogs of the home flows and hands back the task of each. One Sources object, built
 * together with the dialogs, holds the window host, timers and clock directly and much of the rest
 * as readers that are asked at each opening. The dialog methods are not coroutines themselves:
 * they gather what a dialog needs, look up the window afresh and pass it all to a free function.
 * The playlist sheet and the source picker also get a login that points weakly back at these
 * dialogs, so that they can ask for a sign-in.
 */
#include "features/home/wiring/main_window_home_dialogs.h"

#include "core/auth/native_cookie_extractor.h"
#include "core/auth/site_domains.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/web_view/web_view_environment_service.h"
#include "core/services/web_view/web_view_providers.h"
#include "core/ui/app_file_picker.h"
#include "core/ui/app_file_picker_provider.h"
#include "core/ui/app_snack_bar.h"
#include "core/ui/main_window_host.h"
#include "features/home/presentation/search_result_actions_host.h"
#include "features/home/wiring/home_list_state_providers.h"
#include "features/home/wiring/home_site_login.h"
#include "features/home/wiring/playlist_sheet_library_organization.h"
#include "features/home/wiring/quick_download_sheet_opener.h"
#include "features/playlists/wiring/youtube_playlist_listing_providers.h"
#include "features/site_sign_in/presentation/platform_login_dialog.h"
#include "features/source_browse/wiring/source_picker_host.h"
#include "features/source_browse/wiring/tiktok_profile_dialogs.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/youtube_search/wiring/youtube_search_sheet_sources.h"

#include <QQuickWindow>

namespace korvel {

// What the dialogs read when one opens, as the application holds it then.
struct MainWindowHomeDialogs::Sources {
    explicit Sources(ProviderContainer& container)
        : window(container.readShared(mainWindowHostProvider))
        , timers(container.readShared(timerSourceProvider))
        , clock(container.readShared(clockProvider))
        , webViews(container, webViewEnvironmentServiceProvider)
        , refreshRemoteConfig(container, remoteConfigRefreshProvider)
        , cookieStore(container, nativeCookieExtractorProvider)
        , platformCookies(container, allPlatformCookiesProvider)
        , playlist(youtubePlaylistSheetSources(container))
        , quickDownload(container)
        , home(container, homeDownloadControllerProvider)
        , picker(container)
        , tiktok(container)
        , search(youtubeSearchSheetSources(container))
        , searchResultActions(container.readShared(searchResultActionsHostProvider))
        , files(container, appFilePickerProvider)
        , organization(playlistSheetLibraryOrganization(container, window))
    {
    }

    // Must stay declared before `organization`, which is initialised from it: members are built in
    // the order of their declaration, whatever the initialiser list says.
    std::shared_ptr<MainWindowHost> window;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<const Clock> clock;
    CurrentValue<WebViewEnvironmentService> webViews;
    // The value held by this provider is itself a function, so signIn() dereferences what the
    // reader returns to copy that function into its options.
    CurrentValue<std::function<QCoro::Task<>()>> refreshRemoteConfig;
    CurrentValue<NativeCookieExtractor> cookieStore;
    // Kept only to be invalidated after a completed sign-in; nothing here reads the cookies
    // through it.
    CurrentValue<AsyncValue<QList<PlatformCookie>>> platformCookies;
    YouTubePlaylistSheetSources playlist;
    QuickDownloadSheetSources quickDownload;
    CurrentValue<HomeDownloadController> home;
    SourcePickerSources picker;
    TikTokDialogSources tiktok;
    YouTubeSearchSheetSources search;
    std::shared_ptr<const SearchResultActionsHost> searchResultActions;
    CurrentValue<AppFilePicker> files;
    // Null when the brand offers no library destinations; the playlist sheet's host receives it as
    // it is.
    std::shared_ptr<PlaylistSheetOrganization> organization;
};

namespace {

// The site sign-in over the window; a completed sign-in runs `signedIn`.
QCoro::Task<bool> openSiteSignIn(QPointer<QQuickWindow> window, PlatformLoginDialogOptions options,
                                 QString platform, QString loginUrl, bool explainFirst,
                                 std::function<void()> signedIn) {
    // The pointer is null before the window has loaded and after it is destroyed; both count as a
    // sign-in that did not happen, and `signedIn` is not run.
    if (!window)
        co_return false;
    auto showing = showPlatformLoginDialog(window, std::move(platform), std::move(loginUrl), explainFirst,
                                           std::move(options));
    const bool done = co_await std::move(showing);
    // A login that was not completed skips the callback, and the second test covers an empty
    // std::function, which would throw when called.
    if (done && signedIn)
        signedIn();
    co_return done;
}

// The browse adapters of the home controller as it is when the picker opens;
// none once the controller is gone.
class HomeControllerPickerProbes final : public SourcePickerProbes {
public:
    explicit HomeControllerPickerProbes(const std::shared_ptr<HomeDownloadController>& home)
        : m_home(home) {}

    QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> factory() override {
        // `m_home` is read before the first await and only `live` afterwards, so the controller
        // stays alive until its factory has been read.
        const std::shared_ptr<HomeDownloadController> live = m_home.lock();
        if (!live)
            co_return std::shared_ptr<SourceProbeCoordinatorFactory>();
        auto reading = live->readSourceProbeFactory();
        co_return co_await std::move(reading);
    }
    void invalidate() override {
        if (const std::shared_ptr<HomeDownloadController> live = m_home.lock())
            live->invalidateSourceProbeFactory();
    }

private:
    // Weak, so that a picker left open does not keep the home controller alive.
    std::weak_ptr<HomeDownloadController> m_home;
};

// A source picker the home flows asked for, over the main window.
QCoro::Task<> openHomeSourcePicker(CurrentValue<HomeDownloadController> homeSource, SourcePickerSources sources,
                                   QPointer<QObject> view, HomeDialogs::SourcePickerRequest request,
                                   std::shared_ptr<SiteLogin> signIn) {
    using Surface = HomeDialogs::SourcePickerRequest::Surface;
    SourcePickerModel::Opening opening;
    opening.input = request.url;
    // Whatever is neither channel nor author opens as search, so a new surface in the request
    // would also land there until it gets its own branch.
    opening.surface = request.surface == Surface::channel  ? SourcePickerSurface::channel
                      : request.surface == Surface::author ? SourcePickerSurface::author
                                                           : SourcePickerSurface::search;
    opening.initialResult = std::move(request.initialResult);
    opening.initialTikTokOptions = std::move(request.profile);
    // A draft both switches the picker to batch draft mode and supplies the submission it starts
    // from; without one the mode keeps the default of Opening.
    if (request.draftSubmission) {
        opening.mode = SourcePickerMode::batchDraft;
        opening.initialSubmission = std::move(request.draftSubmission);
    }
    SourcePickerHost host;
    // The controller is resolved once, at this point: a picker that stays open keeps probing
    // through it, even if the provider later yields another.
    host.probes = std::make_shared<HomeControllerPickerProbes>(homeSource());
    host.signIn = std::move(signIn);
    auto showing = runSourcePicker(std::move(sources), std::move(view), std::move(opening),
                                   std::move(request.accept), std::move(host));
    co_await std::move(showing);
}

// The folder dialog holds its picker until it closes.
QCoro::Task<std::optional<QString>> chooseWithPicker(std::shared_ptr<AppFilePicker> files, QString title,
                                                     std::optional<QString> startFolder) {
    auto choosing = files->getDirectoryPath(std::move(title), std::move(startFolder));
    co_return co_await std::move(choosing);
}

} // namespace

MainWindowHomeDialogs::MainWindowHomeDialogs(ProviderContainer& container)
    : m_sources(std::make_unique<const Sources>(container))
{
}

// Sources is complete only here, and the unique_ptr needs the full type to delete it, so the
// destructor cannot be defaulted in the header.
MainWindowHomeDialogs::~MainWindowHomeDialogs() = default;

// Each opening copies what it reads, so a dialog still open outlives these.
QCoro::Task<bool> MainWindowHomeDialogs::signIn(VideoPlatform platform, QString loginUrl, bool explainFirst) {
    // This reference is used only until the method returns; whatever the dialog needs later is
    // copied into the options or the callbacks.
    const Sources& sources = *m_sources;
    PlatformLoginDialogOptions options;
    options.environment = sources.webViews();
    options.refreshRemoteConfig = *sources.refreshRemoteConfig();
    const std::shared_ptr<NativeCookieExtractor> extractor = sources.cookieStore();
    // The lambda shares ownership of the extractor, so cookies can be read for as long as the
    // dialog keeps its services.
    options.services.readCookies = [extractor](QString domain) {
        return extractor->getCookiesForDomain(std::move(domain));
    };
    // The pages are built from the domains of the same extractor that reads the cookies, so the
    // two cannot disagree about which sites are covered.
    options.services.pages = SignInPages(extractor->domains());
    options.services.timers = sources.timers;
    options.services.clock = sources.clock;
    // The window host is captured and not the snack bar: the bar is looked up for each toast, and
    // while there is none the message is dropped.
    options.services.toast = [window = sources.window](bool warning, QString text) {
        if (AppSnackBar* bar = window->snackBar())
            bar->show(warning ? AppSnackBar::Warning : AppSnackBar::Success, text);
    };
    // The sites' sign-in overview reads the store again.
    auto signedIn = [platformCookies = sources.platformCookies] { platformCookies.invalidate(); };
    // The window may still be null at this point; openSiteSignIn tests it and answers false.
    return openSiteSignIn(sources.window->window(), std::move(options), name(platform), std::move(loginUrl),
                          explainFirst, std::move(signedIn));
}

QCoro::Task<std::optional<PlaylistSingleVideoChoice>>
MainWindowHomeDialogs::openPlaylistSheet(QString url, bool deferPrimaryAnalysis,
                                         IntakePrompter::PlaylistAccept accept) {
    YouTubePlaylistSheetHost host;
    host.accept = std::move(accept);
    // weak_from_this() works only while a shared_ptr owns these dialogs, as homeDialogsProvider
    // arranges. Without such an owner the weak pointer would be empty and each login asked for by
    // the sheet would answer false.
    host.signIn = std::make_shared<HomeSiteLogin>(weak_from_this());
    host.organization = m_sources->organization;
    return runYouTubePlaylistSheet(m_sources->playlist, m_sources->window->window(), std::move(url),
                                   deferPrimaryAnalysis, std::move(host));
}

QCoro::Task<std::optional<DownloadConfig>>
MainWindowHomeDialogs::openQuickDownloadSheet(VideoInfo info, VideoPlatform platform,
                                              std::optional<FormatPresetExtended> presetOverride, int remainingCount) {
    QuickDownloadOpening opening;
    opening.info = std::move(info);
    opening.platform = platform;
    opening.presetOverride = std::move(presetOverride);
    opening.remainingCount = remainingCount;
    // The namespace is spelled out because the plain name would find this method and not the free
    // function. The host is passed besides the window itself.
    return korvel::openQuickDownloadSheet(m_sources->quickDownload, m_sources->window->window(),
                                          m_sources->window, std::move(opening));
}

QCoro::Task<> MainWindowHomeDialogs::openSourcePicker(SourcePickerRequest request) {
    // openHomeSourcePicker takes its parameters by value, so its coroutine keeps its own copies of
    // the sources and the login while the picker is open.
    return openHomeSourcePicker(m_sources->home, m_sources->picker, m_sources->window->window(), std::move(request),
                                std::make_shared<HomeSiteLogin>(weak_from_this()));
}

QCoro::Task<> MainWindowHomeDialogs::openSearchSheet(QString text, SearchSheetCallbacks callbacks) {
    // The actions are fetched from the host at this opening and not when the dialogs were built,
    // so the home list may register them in between.
    return showYouTubeSearchSheet(m_sources->search, m_sources->window->window(), std::move(text),
                                  std::move(callbacks), m_sources->searchResultActions->actions());
}

QCoro::Task<std::optional<TikTokDownloadOptions>>
MainWindowHomeDialogs::openTikTokPostDialog(QString url, std::optional<TikTokDownloadOptions> initial) {
    return showTikTokPostDownloadDialog(m_sources->tiktok, m_sources->window->window(), std::move(url),
                                        std::move(initial));
}

QCoro::Task<std::optional<TikTokDownloadOptions>>
MainWindowHomeDialogs::openTikTokProfileDialog(std::optional<QString> url) {
    return showTikTokDownloadProfileDialog(m_sources->tiktok, m_sources->window->window(), std::move(url));
}

QCoro::Task<std::optional<QString>> MainWindowHomeDialogs::chooseFolder(QString title,
                                                                        std::optional<QString> startFolder) {
    // The picker is resolved now and moves into the coroutine as a shared pointer, which keeps it
    // alive while the user is choosing.
    return chooseWithPicker(m_sources->files(), std::move(title), std::move(startFolder));
}

} // namespace korvel

#include "features/home/wiring/home_screen_prompter_provider.h"

#include "core/auth/native_cookie_extractor.h"
#include "core/auth/site_domains.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/web_view/web_view_environment_service.h"
#include "core/services/web_view/web_view_providers.h"
#include "core/ui/app_snack_bar.h"
#include "core/ui/main_window_host.h"
#include "features/home/presentation/home_screen_prompter.h"
#include "features/home/wiring/home_site_login.h"
#include "features/home/wiring/quick_download_sheet_opener.h"
#include "features/playlists/wiring/youtube_playlist_listing_providers.h"
#include "features/site_sign_in/presentation/platform_login_dialog.h"
#include "features/source_browse/wiring/source_picker_host.h"
#include "features/source_browse/wiring/tiktok_profile_dialogs.h"
#include "features/url_intake/presentation/clipboard_text_reader.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/wiring/url_intake_providers.h"
#include "features/youtube_search/wiring/youtube_search_sheet_sources.h"

#include <QQuickWindow>

namespace korvel {
namespace {

// The site sign-in over the window; a completed sign-in runs `signedIn`.
QCoro::Task<bool> openSiteSignIn(QPointer<QQuickWindow> window, PlatformLoginDialogOptions options,
                                 QString platform, QString loginUrl, bool explainFirst,
                                 std::function<void()> signedIn) {
    if (!window)
        co_return false;
    auto showing = showPlatformLoginDialog(window, std::move(platform), std::move(loginUrl), explainFirst,
                                           std::move(options));
    const bool done = co_await std::move(showing);
    if (done && signedIn)
        signedIn();
    co_return done;
}

// What a source picker the home flows ask for reads when it opens: the home
// intake's source adapters and the picker's own sources.
struct HomeSourcePickerSources {
    CurrentValue<HomeDownloadController> home;
    SourcePickerSources picker;
};

// A source picker the home flows asked for, over the main window.
QCoro::Task<> openHomeSourcePicker(HomeSourcePickerSources sources, QPointer<QObject> view,
                                   HomeScreenPrompter::SourcePickerRequest request,
                                   std::weak_ptr<HomeScreenPrompter> prompter) {
    using Surface = HomeScreenPrompter::SourcePickerRequest::Surface;
    SourcePickerModel::Opening opening;
    opening.input = request.url;
    opening.surface = request.surface == Surface::channel  ? SourcePickerSurface::channel
                      : request.surface == Surface::author ? SourcePickerSurface::author
                                                           : SourcePickerSurface::search;
    opening.initialResult = std::move(request.initialResult);
    opening.initialTikTokOptions = std::move(request.profile);
    if (request.draftSubmission) {
        opening.mode = SourcePickerMode::batchDraft;
        opening.initialSubmission = std::move(request.draftSubmission);
    }
    const std::shared_ptr<HomeDownloadController> home = sources.home();
    const std::weak_ptr<HomeDownloadController> weakHome = home;
    SourcePickerHost host;
    host.factory = [weakHome]() -> QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> {
        const std::shared_ptr<HomeDownloadController> live = weakHome.lock();
        if (!live)
            co_return std::shared_ptr<SourceProbeCoordinatorFactory>();
        auto reading = live->readSourceProbeFactory();
        co_return co_await std::move(reading);
    };
    host.invalidateFactory = [weakHome] {
        if (const std::shared_ptr<HomeDownloadController> live = weakHome.lock())
            live->invalidateSourceProbeFactory();
    };
    host.signIn = std::make_shared<HomeSiteLogin>(std::move(prompter));
    auto showing = runSourcePicker(std::move(sources.picker), std::move(view), std::move(opening),
                                   std::move(request.accept), std::move(host));
    co_await std::move(showing);
}

// The home flows show and ask on the home screen's prompter.
class ScreenPrompterPart final : public LinkedPart<HomeDownloadPrompter> {
public:
    std::shared_ptr<HomeDownloadPrompter> build(ProviderRef& ref) const override {
        return ref.readShared(homeScreenPrompterProvider);
    }
};

// Here, beside the prompter the main window reads, so that every process
// showing the home screen links it.
const ScreenPrompterPart screenPrompterPart;

} // namespace

// The home flows' toasts go to the window's snack bar.
const Provider<HomeScreenPrompter>
    homeScreenPrompterProvider(QStringLiteral("homeScreenPrompterProvider"), [](ProviderRef& ref) {
        ProviderContainer& container = ref.container();
        const std::shared_ptr<TimerSource> timers = ref.readShared(timerSourceProvider);
        const std::shared_ptr<const Clock> clock = ref.readShared(clockProvider);
        const std::shared_ptr<MainWindowHost> window = ref.readShared(mainWindowHostProvider);
        auto snackBar = [window] { return window->snackBar(); };
        auto prompter = std::make_shared<HomeScreenPrompter>(window, ref.readShared(clipboardTextReaderProvider));
        prompter->setLoginDialogOpener([environment = CurrentValue(container, webViewEnvironmentServiceProvider),
                                        refreshRemoteConfig = CurrentValue(container, remoteConfigRefreshProvider),
                                        cookieStore = CurrentValue(container, nativeCookieExtractorProvider),
                                        platformCookies = CurrentValue(container, allPlatformCookiesProvider), window,
                                        timers, clock,
                                        snackBar](QString platform, QString loginUrl, bool explainFirst) {
            PlatformLoginDialogOptions options;
            options.environment = environment();
            options.refreshRemoteConfig = *refreshRemoteConfig();
            const std::shared_ptr<NativeCookieExtractor> extractor = cookieStore();
            options.services.readCookies = [extractor](QString domain) {
                return extractor->getCookiesForDomain(std::move(domain));
            };
            options.services.pages = SignInPages(extractor->domains());
            options.services.timers = timers;
            options.services.clock = clock;
            options.services.toast = [snackBar](bool warning, QString text) {
                if (AppSnackBar* bar = snackBar())
                    bar->show(warning ? AppSnackBar::Warning : AppSnackBar::Success, text);
            };
            // The sites' sign-in overview reads the store again.
            auto signedIn = [platformCookies] { platformCookies.invalidate(); };
            return openSiteSignIn(window->window(), std::move(options), std::move(platform),
                                  std::move(loginUrl), explainFirst, std::move(signedIn));
        });
        const std::weak_ptr<HomeScreenPrompter> weakPrompter = prompter;
        prompter->setPlaylistSheetOpener(
            [sources = youtubePlaylistSheetSources(container), window, weakPrompter](
                QString url, bool deferPrimaryAnalysis, HomeDownloadPrompter::PlaylistAccept accept) {
                YouTubePlaylistSheetHost host;
                host.accept = std::move(accept);
                host.signIn = std::make_shared<HomeSiteLogin>(weakPrompter);
                return runYouTubePlaylistSheet(sources, window->window(), std::move(url), deferPrimaryAnalysis,
                                               std::move(host));
            });
        prompter->setQuickDownloadSheetOpener([sources = QuickDownloadSheetSources(container), window, snackBar](
                                                  VideoInfo info, VideoPlatform platform,
                                                  std::optional<FormatPresetExtended> preset, int remainingCount) {
            QuickDownloadOpening opening;
            opening.info = std::move(info);
            opening.platform = platform;
            opening.presetOverride = std::move(preset);
            opening.remainingCount = remainingCount;
            return openQuickDownloadSheet(sources, window->window(), snackBar, std::move(opening));
        });
        prompter->setSourcePickerOpener(
            [sources = HomeSourcePickerSources{CurrentValue(container, homeDownloadControllerProvider),
                                               SourcePickerSources(container)},
             window, weakPrompter](HomeScreenPrompter::SourcePickerRequest request) {
                return openHomeSourcePicker(sources, window->window(), std::move(request), weakPrompter);
            });
        prompter->setTikTokDialogOpener([sources = TikTokDialogSources(container), window](
                                            std::optional<QString> url, std::optional<TikTokDownloadOptions> initial,
                                            bool profile) {
            if (profile)
                return showTikTokDownloadProfileDialog(sources, window->window(), std::move(url), std::move(initial));
            return showTikTokPostDownloadDialog(sources, window->window(), url.value_or(QString()),
                                                std::move(initial));
        });
        prompter->setSearchSheetOpener([sources = youtubeSearchSheetSources(container), window](
                                           QString text, SearchSheetCallbacks callbacks,
                                           SearchResultDownloadActions actions) {
            return showYouTubeSearchSheet(sources, window->window(), std::move(text), std::move(callbacks),
                                          std::move(actions));
        });
        return prompter;
    });

} // namespace korvel

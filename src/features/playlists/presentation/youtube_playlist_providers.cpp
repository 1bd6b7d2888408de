#include "features/playlists/presentation/youtube_playlist_providers.h"

#include "core/auth/cookie_lease_file.h"
#include "core/providers/provider_container.h"
#include "core/ui/app_file_picker_provider.h"
#include "features/command_bar/presentation/advanced_defaults_model.h"
#include "features/command_bar/presentation/preset_edit_service.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"
#include "features/downloads/presentation/cookie_lease_providers.h"
#include "features/playlists/data/youtube_playlist_providers.h"
#include "features/playlists/domain/youtube_watch_url.h"
#include "features/playlists/presentation/playlist_sheet_model.h"
#include "features/playlists/presentation/playlist_sheet_text.h"
#include "features/playlists/presentation/youtube_playlist_notifier.h"
#include "features/settings/data/browser_cookie_import_service.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/presentation/settings_proxy_snapshot.h"
#include "features/url_intake/data/clipboard_preview_coordinator.h"
#include "features/url_intake/wiring/url_intake_providers.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

using RepositoryCache = std::shared_ptr<std::optional<YouTubePlaylistRepository>>;

// The repository is read once, at the first listing, and kept.
QCoro::Task<Result<PlaylistListing>> listThroughRepository(ProviderContainer* container, RepositoryCache cache,
                                                           QString url, int startIndex, int endIndex,
                                                           PlaylistListingAuthentication authentication,
                                                           std::optional<QString> proxyUrl)
{
    if (!*cache) {
        const std::shared_ptr<AsyncValue<YouTubePlaylistRepository>> repository =
            container->readShared(youtubePlaylistRepositoryProvider);
        auto reading = repository->future();
        *cache = co_await std::move(reading);
    }
    auto listing = (*cache)->getPlaylistInfo(std::move(url), startIndex, endIndex, std::move(authentication),
                                             std::move(proxyUrl));
    co_return co_await std::move(listing);
}

PlaylistVideo playlistVideoFromDirectInfo(const YtDlpVideoInfo& info)
{
    PlaylistVideo video;
    video.id = info.id;
    video.title = info.title;
    const QString page = info.webpageUrl.value_or(QString()).trimmed();
    video.url = page.isEmpty() ? youtubeWatchPageUrl(info.id) : page;
    video.thumbnail = info.thumbnail;
    if (info.duration)
        video.durationSeconds = *info.duration;
    video.channel = info.uploader;
    video.channelId = info.uploaderId;
    video.viewCount = info.viewCount;
    video.liveStatus = info.liveStatus;
    video.releaseTimestamp = info.releaseTimestamp;
    video.availability = info.availability;
    return video;
}

QCoro::Task<PlaylistVideo> extractPlaylistVideo(std::shared_ptr<YtDlpDataSource> source, QString url,
                                                PlaylistListingAuthentication authentication,
                                                std::optional<QString> proxyUrl)
{
    YtDlpExtractOptions options;
    options.cookiesFile = authentication.cookiesFile;
    options.cookiesFromBrowser = authentication.cookiesFromBrowser;
    options.proxyUrl = std::move(proxyUrl);
    options.allowCookieSnapshot = false;
    auto extracting = source->extractInfo(std::move(url), options);
    const YtDlpVideoInfo info = co_await std::move(extracting);
    co_return playlistVideoFromDirectInfo(info);
}

QCoro::Task<VideoPreview> previewPlaylistVideo(std::shared_ptr<ClipboardPreviewCoordinator> previews, QString url)
{
    auto resolving = previews->resolve(std::move(url));
    co_return co_await std::move(resolving);
}

QCoro::Task<YouTubePlaylistNotifier::CookieFile> leasePlaylistCookies(ProviderContainer* container, QString url)
{
    auto leasing = takeCookieLease(*container, std::move(url));
    const CookieLease lease = co_await std::move(leasing);
    YouTubePlaylistNotifier::CookieFile file;
    if (lease) {
        file.path = lease->path();
        file.hold = lease;
    }
    co_return file;
}

} // namespace

const Provider<YouTubePlaylistNotifier> youtubePlaylistProvider(
    u"youtubePlaylistProvider"_s, [](ProviderRef& ref) {
        ProviderContainer* container = &ref.container();
        YouTubePlaylistNotifier::Deps deps;
        deps.list = [container, cache = std::make_shared<std::optional<YouTubePlaylistRepository>>()](
                        QString url, int start, int end, PlaylistListingAuthentication authentication,
                        std::optional<QString> proxyUrl) {
            return listThroughRepository(container, cache, std::move(url), start, end, std::move(authentication),
                                         std::move(proxyUrl));
        };
        const std::shared_ptr<YtDlpDataSource> source = ref.readShared(ytdlpDataSourceProvider);
        deps.extractVideo = [source](QString url, PlaylistListingAuthentication authentication,
                                     std::optional<QString> proxyUrl) {
            return extractPlaylistVideo(source, std::move(url), std::move(authentication), std::move(proxyUrl));
        };
        const std::shared_ptr<ClipboardPreviewCoordinator> previews = ref.readShared(clipboardPreviewCoordinatorProvider);
        deps.preview = [previews](QString url) { return previewPlaylistVideo(previews, std::move(url)); };
        deps.cookieFile = [container](QString url) { return leasePlaylistCookies(container, std::move(url)); };
        const std::shared_ptr<BrowserCookieImportService> browsers = ref.readShared(browserCookieImportServiceProvider);
        deps.cookiesFromBrowser = [browsers]() -> std::optional<QString> {
            const QString browser = browsers->cookiesFromBrowserArg().value_or(QString()).trimmed();
            return browser.isEmpty() ? std::nullopt : std::optional<QString>(browser);
        };
        deps.proxyUrl = settingsProxySnapshot(ref.readShared(settingsProvider));
        return std::make_shared<YouTubePlaylistNotifier>(std::move(deps));
    });

QCoro::Task<std::optional<PlaylistSingleVideoChoice>> runYouTubePlaylistSheet(ProviderContainer& container,
                                                                              QPointer<QObject> view, QString url,
                                                                              bool deferPlaylistPrimaryAnalysis,
                                                                              YouTubePlaylistSheetHost host)
{
    const std::shared_ptr<ActivePresetController> presets = container.readShared(activePresetProvider);
    const std::shared_ptr<SettingsNotifier> settings = container.readShared(settingsProvider);
    const PresetEditService::SaveFolderChooser chooser =
        PresetEditService::folderChooser(container.readShared(appFilePickerProvider));
    const auto pickFolder = [chooser, view](std::optional<QString> start) { return chooser(std::move(start), view); };

    PlaylistSheetModel::Deps deps;
    deps.notifier = container.readShared(youtubePlaylistProvider);
    // The home flow counts the sheet while it shows.
    deps.defaultPreset = presets->state().currentConfig;
    ProviderContainer* owner = &container;
    deps.downloadPath = [owner] { return owner->read(downloadPathProvider); };
    deps.onSubmit = std::move(host.accept);
    deps.pickFolder = [pickFolder](QString start) { return pickFolder(std::optional<QString>(std::move(start))); };
    deps.advancedDefaults = [presets, settings, pickFolder](PlaylistSheetModel::View dialogView,
                                                            FormatPresetExtended preset) {
        return AdvancedDefaultsModel::show(std::move(dialogView), presets, settings, true, pickFolder,
                                           std::move(preset));
    };
    deps.signIn = std::move(host.signIn);
    deps.tr = &playlistSheetText;
    DialogModelPtr<PlaylistSheetModel> model(
        new PlaylistSheetModel(std::move(url), deferPlaylistPrimaryAnalysis, std::move(deps)));
    auto showing = showPlaylistSheet(std::move(view), std::move(model));
    co_return co_await std::move(showing);
}

} // namespace korvel

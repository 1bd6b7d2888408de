#include "features/playlists/wiring/youtube_playlist_listing_providers.h"

#include "core/auth/cookie_lease_file.h"
#include "core/network/proxy_url.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/ui/app_file_picker_provider.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/playlists/data/youtube_playlist_providers.h"
#include "features/playlists/domain/youtube_watch_url.h"
#include "features/playlists/presentation/youtube_playlist_notifier.h"
#include "features/settings/domain/browser_cookie_source.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/download_submission/data/clipboard_preview_coordinator.h"
#include "features/download_submission/data/web_view_cookie_leases.h"
#include "features/download_submission/wiring/download_submitter_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

using RepositoryCache = std::shared_ptr<std::optional<YouTubePlaylistRepository>>;
using RepositoryValue = CurrentValue<AsyncValue<YouTubePlaylistRepository>>;

// The repository is read once, at the first listing, and kept.
QCoro::Task<Result<PlaylistListing>> listThroughRepository(RepositoryValue repositoryValue, RepositoryCache cache,
                                                           QString url, int startIndex, int endIndex,
                                                           PlaylistListingAuthentication authentication,
                                                           std::optional<QString> proxyUrl)
{
    if (!*cache) {
        const std::shared_ptr<AsyncValue<YouTubePlaylistRepository>> repository = repositoryValue();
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

QCoro::Task<PlaylistListingSource::CookieFile> leasePlaylistCookies(std::shared_ptr<CookieLeases> leases,
                                                                    QString url) {
    auto leasing = leases->leaseFor(std::move(url));
    const CookieLease lease = co_await std::move(leasing);
    PlaylistListingSource::CookieFile file;
    if (lease) {
        file.path = lease->path();
        file.hold = lease;
    }
    co_return file;
}

// The listing through the playlist repository, single videos through yt-dlp,
// previews through the clipboard's preview, the in-app browser's cookies and
// the settings' browser and proxy.
class AppPlaylistListingSource final : public PlaylistListingSource {
public:
    AppPlaylistListingSource(RepositoryValue repository, std::shared_ptr<CookieLeases> cookieLeases,
                             std::shared_ptr<YtDlpDataSource> ytdlp,
                             std::shared_ptr<ClipboardPreviewCoordinator> previews,
                             std::shared_ptr<BrowserCookieSource> browsers,
                             std::shared_ptr<ProxySource> proxy)
        : m_repositoryValue(repository)
        , m_cookieLeases(std::move(cookieLeases))
        , m_ytdlp(std::move(ytdlp))
        , m_previews(std::move(previews))
        , m_browsers(std::move(browsers))
        , m_proxy(std::move(proxy)) {}

    QCoro::Task<Result<PlaylistListing>> list(QString url, int startIndex, int endIndex,
                                              PlaylistListingAuthentication authentication,
                                              std::optional<QString> proxyUrl) override
    {
        return listThroughRepository(m_repositoryValue, m_repository, std::move(url), startIndex, endIndex,
                                     std::move(authentication), std::move(proxyUrl));
    }
    QCoro::Task<PlaylistVideo> extractVideo(QString url, PlaylistListingAuthentication authentication,
                                            std::optional<QString> proxyUrl) override
    {
        return extractPlaylistVideo(m_ytdlp, std::move(url), std::move(authentication), std::move(proxyUrl));
    }
    QCoro::Task<VideoPreview> preview(QString url) override { return previewPlaylistVideo(m_previews, std::move(url)); }
    QCoro::Task<CookieFile> cookieFile(QString url) override
    {
        return leasePlaylistCookies(m_cookieLeases, std::move(url));
    }
    std::optional<QString> cookiesFromBrowser() const override
    {
        const QString browser = m_browsers->cookiesFromBrowserArg().value_or(QString()).trimmed();
        return browser.isEmpty() ? std::nullopt : std::optional<QString>(browser);
    }
    std::optional<QString> proxyUrl() const override { return m_proxy->current(); }

private:
    RepositoryValue m_repositoryValue;
    std::shared_ptr<CookieLeases> m_cookieLeases;
    RepositoryCache m_repository = std::make_shared<std::optional<YouTubePlaylistRepository>>();
    std::shared_ptr<YtDlpDataSource> m_ytdlp;
    std::shared_ptr<ClipboardPreviewCoordinator> m_previews;
    std::shared_ptr<BrowserCookieSource> m_browsers;
    std::shared_ptr<ProxySource> m_proxy;
};

} // namespace

const Provider<YouTubePlaylistNotifier> youtubePlaylistProvider(
    u"youtubePlaylistProvider"_s, [](ProviderRef& ref) {
        // The container outlives what it builds.
        ProviderContainer* container = &ref.container();
        const std::shared_ptr<BrowserCookieSource> browsers =
            ref.readShared(browserCookieSourceProvider);
        auto source = std::make_shared<AppPlaylistListingSource>(
            RepositoryValue(*container, youtubePlaylistRepositoryProvider),
            std::make_shared<WebViewCookieLeases>(ref.watchShared(freshCookieLeasesProvider), browsers),
            ref.readShared(ytdlpDataSourceProvider), ref.readShared(clipboardPreviewCoordinatorProvider),
            browsers, ref.readShared(proxySnapshotResolverProvider));
        return std::make_shared<YouTubePlaylistNotifier>(std::move(source));
    });

YouTubePlaylistSheetSources youtubePlaylistSheetSources(ProviderContainer& container) {
    return YouTubePlaylistSheetSources{
        CurrentValue(container, activePresetProvider),
        CurrentValue(container, settingsProvider),
        CurrentValue(container, appFilePickerProvider),
        CurrentValue(container, youtubePlaylistProvider),
        CurrentValue(container, downloadPathProvider),
    };
}

} // namespace korvel

/*
 * Lists a YouTube playlist through the engine and reports every outcome as a result.
 * getPlaylistInfo gathers the tool settings for one call and hands them to
 * listPlaylistWithinGuard, which starts the engine's listing, waits for it under a time limit and
 * maps the records to domain types. Errors travel as exceptions inside that helper; runCatching
 * turns them into a failed result, which is logged and given the common message prefix before it
 * reaches the caller.
 */
#include "features/playlists/data/youtube_playlist_repository.h"

#include "bridge/engine_api_source.h"
#include "bridge/engine_lib_api.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/platform/timer_source.h"
#include "core/utils/async/await_within.h"
#include "core/utils/required_port.h"
#include "features/media_types/domain/native_playlist_records.h"
#include "features/ytdlp/data/ytdlp/ytdlp_private_file.h"

#include <QElapsedTimer>
#include <functional>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// All parameters are taken by value because this is a coroutine: its frame then owns them across
// the wait and does not depend on the lambda or the repository that started it.
QCoro::Task<PlaylistListing> listPlaylistWithinGuard(std::shared_ptr<const bridge::EngineApiSource> engine,
                                                     std::shared_ptr<TimerSource> timers,
                                                     bridge::YtdlpToolArgs tool, QString privateFolder,
                                                     QString url, int startIndex, int endIndex) {
    // Must come before the tool arguments are moved into the engine call. The returned file object
    // is held in the frame until the coroutine ends, so it outlasts the wait for the listing.
    const std::unique_ptr<YtDlpPrivateFile> secrets = keepToolSecretsPrivate(tool, privateFolder);
    appLogger().info(u"[YouTube Playlist] Fetching: \""_s + url + u"\" (start: "_s + QString::number(startIndex)
                     + u", end: "_s + QString::number(endIndex) + u")"_s);
    QElapsedTimer stopwatch;
    stopwatch.start();
    // Negative indexes are raised to 0 before the unsigned cast; without that, -1 would reach the
    // engine as 4294967295.
    auto listing = engine->api().ytdlpGetPlaylistInfo(std::move(tool), url, uint32_t(std::max(0, startIndex)),
                                                      uint32_t(std::max(0, endIndex)));
    auto guarded = awaitWithin(*timers, YouTubePlaylistRepository::kGuardTimeout, std::move(listing));
    const std::optional<std::pair<bridge::PlaylistInfoDto, QList<bridge::PlaylistVideoDto>>> answer =
        co_await std::move(guarded);
    // An empty answer means the time limit passed first. The throw is caught by runCatching in
    // getPlaylistInfo, so callers see it as a failed result.
    if (!answer)
        throw PlainException(u"Playlist extraction timeout"_s);
    PlaylistListing mapped{YouTubePlaylistRepository::mapNativePlaylistDto(answer->first), {}};
    // Entries keep the order in which the engine returned them.
    for (const bridge::PlaylistVideoDto& video : answer->second)
        mapped.second.append(YouTubePlaylistRepository::mapNativeVideoDto(video));
    // The range logged is the one asked for, before negative values are raised to 0, while the
    // count is what actually came back.
    appLogger().info(u"[yt-dlp playlist] videos="_s + QString::number(mapped.second.size()) + u" range="_s
                     + QString::number(startIndex) + u"-"_s + QString::number(endIndex)
                     + u" path=native-windows duration_ms="_s + QString::number(stopwatch.elapsed()));
    co_return mapped;
}

} // namespace

// The engine goes through requiredPort here, at construction. The timer source is stored as given
// and must not be null, since each listing dereferences it.
YouTubePlaylistRepository::YouTubePlaylistRepository(QString ytdlpPath,
                                                     std::optional<QString> cookiesFromBrowser,
                                                     std::optional<QString> jsRuntimePath,
                                                     std::shared_ptr<const bridge::EngineApiSource> engine,
                                                     std::shared_ptr<TimerSource> timers,
                                                     QString privateFolder)
    : m_ytdlpPath(std::move(ytdlpPath))
    , m_cookiesFromBrowser(std::move(cookiesFromBrowser))
    , m_jsRuntimePath(std::move(jsRuntimePath))
    , m_engine(requiredPort(std::move(engine), "YouTubePlaylistRepository", "EngineApiSource"))
    , m_timers(std::move(timers))
    , m_privateFolder(std::move(privateFolder)) {}

QCoro::Task<Result<PlaylistListing>>
YouTubePlaylistRepository::getPlaylistInfo(QString url, int startIndex, int endIndex,
                                           std::optional<PlaylistListingAuthentication> authentication,
                                           std::optional<QString> proxyUrl) const
{
    bridge::YtdlpToolArgs tool;
    tool.binaryPath = m_ytdlpPath;
    // A call's own authentication replaces both cookie sources, none included.
    tool.cookiesFile = authentication ? authentication->cookiesFile : std::nullopt;
    // Without authentication for the call, no cookie file is passed and the browser set at
    // construction is the cookie source.
    tool.cookiesFromBrowser = authentication ? authentication->cookiesFromBrowser : m_cookiesFromBrowser;
    tool.proxyUrl = std::move(proxyUrl);
    tool.jsRuntimePath = m_jsRuntimePath;
    // Copied to locals so that the lambda captures the shared pointers and not `this`. The listing
    // then shares ownership of the engine and timers during the wait, and no member is read once
    // the lambda is built.
    const std::shared_ptr<const bridge::EngineApiSource> engine = m_engine;
    const std::shared_ptr<TimerSource> timers = m_timers;
    std::function<QCoro::Task<PlaylistListing>()> listing = [=, folder = m_privateFolder]() {
        return listPlaylistWithinGuard(engine, timers, tool, folder, url, startIndex, endIndex);
    };
    auto pending = runCatching<PlaylistListing>(std::move(listing));
    Result<PlaylistListing> result = co_await std::move(pending);
    if (result.isSuccess())
        co_return result;
    // The original error is logged in full, but the caller gets a new PlainException that carries
    // only its text, so code further up cannot tell failures apart by exception type.
    const std::exception_ptr error = result.exceptionOrNull();
    appLogger().error(u"[YouTube Playlist] Fetch failed"_s, LogError(error));
    co_return Result<PlaylistListing>::failure(PlainException(u"Playlist fetch failed: "_s + errorText(error)));
}

PlaylistInfo YouTubePlaylistRepository::mapNativePlaylistDto(const bridge::PlaylistInfoDto& dto)
{
    return playlistInfoFromNative(dto);
}

PlaylistVideo YouTubePlaylistRepository::mapNativeVideoDto(const bridge::PlaylistVideoDto& dto)
{
    return playlistVideoFromNative(dto);
}

} // namespace korvel

#include "features/playlists/data/youtube_playlist_providers.h"

#include "bridge/engine_lib.h"
#include "core/binaries/tool_availability_providers.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "features/playlists/data/playlist_execution_enumerator.h"
#include "features/ytdlp/data/ytdlp/ytdlp_tool_lookup.h"

namespace korvel {

namespace {

QCoro::Task<YouTubePlaylistRepository> resolvePlaylistRepository(QCoro::Task<std::optional<QString>> ytdlp,
                                                                 QCoro::Task<std::optional<QString>> deno,
                                                                 std::shared_ptr<TimerSource> timers,
                                                                 QString privateFolder)
{
    auto lookup = lookUpYtDlpTools(std::move(ytdlp), std::move(deno));
    const YtDlpTools tools = co_await std::move(lookup);
    // No browser is configured for yt-dlp's own cookie reading: listings
    // take their cookies per call.
    co_return YouTubePlaylistRepository(tools.ytdlpPath, std::nullopt, tools.jsRuntimePath,
                                        bridge::EngineLib::shared(), timers, privateFolder);
}

class ContainerPlaylistListings final : public PlaylistExecutionListings {
public:
    explicit ContainerPlaylistListings(CurrentValue<AsyncValue<YouTubePlaylistRepository>> repository)
        : m_repository(repository)
    {
    }

    QCoro::Task<std::shared_ptr<const PlaylistExecutionEnumerator>> enumerator() override
    {
        return enumeratorOver(m_repository());
    }

private:
    static QCoro::Task<std::shared_ptr<const PlaylistExecutionEnumerator>>
    enumeratorOver(std::shared_ptr<AsyncValue<YouTubePlaylistRepository>> listings)
    {
        auto waiting = listings->future();
        const YouTubePlaylistRepository repository = co_await std::move(waiting);
        co_return std::make_shared<const PlaylistExecutionEnumerator>(PlaylistExecutionEnumerator::fromRepository(
            std::make_shared<const YouTubePlaylistRepository>(repository)));
    }

    CurrentValue<AsyncValue<YouTubePlaylistRepository>> m_repository;
};

} // namespace

std::shared_ptr<PlaylistExecutionListings> containerPlaylistListings(ProviderContainer& container)
{
    return std::make_shared<ContainerPlaylistListings>(CurrentValue(container, youtubePlaylistRepositoryProvider));
}

const Provider<AsyncValue<YouTubePlaylistRepository>>
    youtubePlaylistRepositoryProvider(QStringLiteral("youtubePlaylistRepositoryProvider"), [](ProviderRef& ref) {
        auto ytdlp = awaitBinaryPath(ref);
        auto deno = awaitJsRuntimeForYtdlp(ref);
        return AsyncValue<YouTubePlaylistRepository>(
            resolvePlaylistRepository(std::move(ytdlp), std::move(deno), ref.watchShared(timerSourceProvider),
                                      ref.read(pathServiceProvider).temporaryDirectory()));
    });

} // namespace korvel

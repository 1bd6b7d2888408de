/*
 * Provides the playlist repository as an asynchronous value, since the tool paths it needs must be
 * awaited first. The provider starts both lookups and passes the tasks, timers and temporary
 * folder to a coroutine that builds the repository. A missing yt-dlp makes the value fail, while a
 * missing JavaScript runtime does not.
 */
#include "features/playlists/data/youtube_playlist_providers.h"

#include "bridge/engine_lib.h"
#include "core/binaries/tool_availability_providers.h"
#include "core/errors/app_exception.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"

namespace korvel {

namespace {

// Takes its arguments by value because they must survive in the coroutine frame across both
// awaits.
QCoro::Task<YouTubePlaylistRepository> resolvePlaylistRepository(QCoro::Task<std::optional<QString>> ytdlp,
                                                                 QCoro::Task<std::optional<QString>> deno,
                                                                 std::shared_ptr<TimerSource> timers,
                                                                 QString privateFolder)
{
    const std::optional<QString> path = co_await std::move(ytdlp);
    if (!path)
        throw PlainException(QStringLiteral("yt-dlp binary not found"));
    // Stays empty when the lookup throws, and is passed on that way.
    std::optional<QString> runtime;
    try {
        runtime = co_await std::move(deno);
    } catch (...) {
        // yt-dlp lists playlists without a JavaScript runtime too.
    }
    // No browser is configured for yt-dlp's own cookie reading: listings
    // take their cookies per call.
    co_return YouTubePlaylistRepository(*path, std::nullopt, runtime,
                                        []() -> bridge::EngineLibApi& { return bridge::engineApi(); }, timers,
                                        privateFolder);
}

} // namespace

const Provider<AsyncValue<YouTubePlaylistRepository>>
    youtubePlaylistRepositoryProvider(QStringLiteral("youtubePlaylistRepositoryProvider"), [](ProviderRef& ref) {
        // Both lookups start before either is awaited, so they can overlap. The ref is used just
        // while the provider builds; the coroutine receives plain values and never touches it.
        auto ytdlp = awaitBinaryPath(ref);
        auto deno = awaitJsRuntimeForYtdlp(ref);
        return AsyncValue<YouTubePlaylistRepository>(
            resolvePlaylistRepository(std::move(ytdlp), std::move(deno), ref.watchShared(timerSourceProvider),
                                      ref.read(pathServiceProvider).temporaryDirectory()));
    });

} // namespace korvel

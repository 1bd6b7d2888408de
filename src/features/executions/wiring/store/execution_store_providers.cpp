/*
 * Puts the playlist and source execution stores on the application database and derives the
 * watched views from them. Both repositories and the sessions watch databaseProvider, so a
 * replaced database rebuilds them, and what watches the playlist repository is rebuilt in turn.
 * Code that needs a store should take it from these providers, so that it shares the one object
 * and its state.
 */
#include "core/database/database_provider.h"
#include "core/providers/provider_container.h"
#include "features/executions/data/playlist_store/playlist_execution_item_pages.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "features/executions/data/playlist_store/playlist_execution_sessions.h"
#include "features/executions/data/playlist_store/playlist_execution_streams.h"
#include "features/executions/data/source_store/source_execution_repository.h"

namespace korvel {

const Provider<PlaylistExecutionSessions>
    playlistExecutionSessionsProvider(QStringLiteral("playlistExecutionSessionsProvider"), [](ProviderRef& ref) {
        return std::make_shared<PlaylistExecutionSessions>(ref.watchShared(databaseProvider));
    });

const Provider<PlaylistExecutionRepository>
    playlistExecutionRepositoryProvider(QStringLiteral("playlistExecutionRepositoryProvider"), [](ProviderRef& ref) {
        return std::make_shared<PlaylistExecutionRepository>(ref.watchShared(databaseProvider));
    });

const Provider<PendingItemExecutions>
    pendingItemExecutionsProvider(QStringLiteral("pendingItemExecutionsProvider"), [](ProviderRef& ref) {
        // The provider's value is the view the repository returns, so its readers share one watch
        // and do not each start their own.
        return ref.watchShared(playlistExecutionRepositoryProvider)->watchPendingItemSessions();
    });

const Provider<PlaylistExecutionHistorySummaries> playlistExecutionHistorySummariesProvider(
    QStringLiteral("playlistExecutionHistorySummariesProvider"), [](ProviderRef& ref) {
        return ref.watchShared(playlistExecutionRepositoryProvider)->watchHistorySummaries();
    });

// Starts out holding nullopt, meaning that no execution is waiting to be opened. It depends on no
// other provider, so a change of database leaves it alone.
const Provider<PendingPlaylistExecutionOpen> pendingPlaylistExecutionOpenProvider(
    QStringLiteral("pendingPlaylistExecutionOpenProvider"),
    [](ProviderRef&) { return std::make_shared<PendingPlaylistExecutionOpen>(std::nullopt); });

// Each distinct request has its own page object, and equal requests share one.
const ProviderFamily<PlaylistExecutionItemsPage, PlaylistExecutionPageRequest> playlistExecutionItemsPageProvider(
    QStringLiteral("playlistExecutionItemsPageProvider"), [](ProviderRef& ref, const PlaylistExecutionPageRequest& request) {
        // The database is taken from the watched repository and not from databaseProvider, so a
        // page always reads the database its repository uses and is rebuilt along with that
        // repository.
        const auto repository = ref.watchShared(playlistExecutionRepositoryProvider);
        return std::make_shared<PlaylistExecutionItemsPage>(repository->database(), request);
    });

// A separate object from the playlist repository, though both work over the same database.
const Provider<SourceExecutionRepository>
    sourceExecutionRepositoryProvider(QStringLiteral("sourceExecutionRepositoryProvider"), [](ProviderRef& ref) {
        return std::make_shared<SourceExecutionRepository>(ref.watchShared(databaseProvider));
    });

} // namespace korvel

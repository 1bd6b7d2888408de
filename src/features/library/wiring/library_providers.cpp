/*
 * Wires the library feature together: each provider holds a factory that builds one service from
 * the providers it depends on. The root folder, work queue, disk sync and playback check form the
 * base, the repository sits on these, and the deletion, import, move and recovery services draw on
 * them in turn. Services that change the library take the queue from one provider, so their turns
 * exclude each other. Recovery is the only provider here that starts work of its own, running a
 * coroutine over the confirmed root. Factories name other providers only when they run, so
 * definition order within the file does not matter, provided nothing is resolved during static
 * initialisation.
 */
#include "features/library/wiring/library_providers.h"

#include "core/binaries/binary_manager.h"
#include "core/binaries/tool_providers.h"
#include "core/database/database_provider.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/services/providers/application_service_providers.h"
#include "core/l10n/translation_lookups.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/library/data/library_collection_watch.h"
#include "features/library/data/inotify_library_tree_watch.h"
#include "features/library/data/library_discovery.h"
#include "features/library/data/library_folder_deletion.h"
#include "features/library/data/library_import.h"
#include "features/library/data/library_media_metadata.h"
#include "features/library/data/library_media_move.h"
#include "features/library/data/library_recovery_service.h"
#include "features/library/data/library_work_queue.h"
#include "features/library/data/library_repository.h"
#include "features/library/data/library_root_service.h"
#include "features/library/data/sql_playlist_library_store.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/library/domain/library_destination_resolver.h"
#include "features/library/presentation/download_collection_destination_notifier.h"
#include "features/library/presentation/download_folder_commit.h"
#include "features/library/presentation/library_explorer_notifier.h"
#include "features/library/wiring/service_library_file_work.h"
#include "features/settings/domain/download_base_folder.h"
#include "features/library/wiring/surface_playback_file_use.h"
#include "features/playback_state/wiring/player_state_providers.h"
#include "features/settings/presentation/settings_providers.h"

#include <QDir>

namespace korvel {

// Until first launch resolves the download folder setting it names no
// folder: the root is then where a start saves, the system download folder.
const Provider<QString> libraryRootProvider(QStringLiteral("libraryRootProvider"), [](ProviderRef& ref) {
    // Watched, so a changed download folder setting yields a new root, and the providers that
    // watch the root are rebuilt in turn: recovery, the collection destination and the folder
    // commit.
    return downloadBaseFolder(ref.watch(downloadPathProvider), ref.watch(pathServiceProvider));
});

// Take the queue from here and do not construct another: turns taken on two separate queues would
// not hold each other back.
const Provider<LibraryWorkQueue> libraryWorkQueueProvider(QStringLiteral("libraryWorkQueueProvider"),
                                                          [](ProviderRef&) { return std::make_shared<LibraryWorkQueue>(); });

const Provider<LibrarySync> librarySyncProvider(QStringLiteral("librarySyncProvider"),
                                                [](ProviderRef&) { return systemLibrarySync(); });

const Provider<PlaybackFileUse> libraryPlaybackFileUseProvider(
    QStringLiteral("libraryPlaybackFileUseProvider"), [](ProviderRef& ref) {
        // Both playback dependencies are read, whereas the other factories here watch theirs. The
        // repository and the move service watch this provider, so a watch here would tie their
        // lifetime to changes in playback. The result is converted to the interface, so users see
        // only PlaybackFileUse.
        return std::shared_ptr<PlaybackFileUse>(std::make_shared<SurfacePlaybackFileUse>(
            ref.readShared(playbackSurfaceSessionProvider), ref.readShared(currentMediaProvider)));
    });

const Provider<LibraryRepository> libraryRepositoryProvider(QStringLiteral("libraryRepositoryProvider"),
                                                            [](ProviderRef& ref) {
    return std::shared_ptr<LibraryRepository>(std::make_shared<LibraryRepositoryImpl>(
        ref.watchShared(databaseProvider), ref.watchShared(libraryWorkQueueProvider),
        ref.watchShared(libraryPlaybackFileUseProvider), ref.watchShared(librarySyncProvider)));
});

// One service covers both ends of a folder deletion: the file work provider receives it for new
// deletions, and recoverConfirmedRoot uses it to settle one that was interrupted. It is given the
// queue because it takes its own turns.
const Provider<LibraryFolderDeletionService> libraryFolderDeletionServiceProvider(
    QStringLiteral("libraryFolderDeletionServiceProvider"), [](ProviderRef& ref) {
        return std::make_shared<LibraryFolderDeletionService>(ref.watchShared(databaseProvider),
                                                              ref.watchShared(libraryRepositoryProvider),
                                                              ref.watchShared(libraryWorkQueueProvider),
                                                              ref.watchShared(librarySyncProvider));
    });

const Provider<LibraryDiscoveryService> libraryDiscoveryServiceProvider(
    QStringLiteral("libraryDiscoveryServiceProvider"), [](ProviderRef& ref) {
        return std::make_shared<LibraryDiscoveryService>(ref.watchShared(databaseProvider),
                                                         ref.watchShared(libraryWorkQueueProvider));
    });

const Provider<LibraryImportService> libraryImportServiceProvider(
    QStringLiteral("libraryImportServiceProvider"), [](ProviderRef& ref) {
        // Gets no database handle of its own, only the repository, the queue and the sync.
        return std::make_shared<LibraryImportService>(ref.watchShared(libraryRepositoryProvider),
                                                      ref.watchShared(libraryWorkQueueProvider),
                                                      ref.watchShared(librarySyncProvider));
    });

const Provider<LibraryMediaMoveService> libraryMediaMoveServiceProvider(
    QStringLiteral("libraryMediaMoveServiceProvider"), [](ProviderRef& ref) {
        // Receives the same playback check as the repository, so both consult one object about
        // files in use.
        return std::make_shared<LibraryMediaMoveService>(
            ref.watchShared(databaseProvider), ref.watchShared(libraryRepositoryProvider),
            ref.watchShared(libraryWorkQueueProvider), ref.watchShared(libraryPlaybackFileUseProvider),
            ref.watchShared(librarySyncProvider));
    });

const Provider<LibraryMediaMetadataService> libraryMediaMetadataServiceProvider(
    QStringLiteral("libraryMediaMetadataServiceProvider"), [](ProviderRef& ref) {
        // The lambda below captures this shared pointer and not `ref`, which is only a reference
        // parameter of the factory call and must not be kept. The capture also keeps the binary
        // manager alive as long as the service holds the lambda.
        const std::shared_ptr<BinaryManager> tools = ref.watchShared(binaryManagerProvider);
        // The ffmpeg path is asked for whenever the service calls the lambda, not fixed when the
        // service is built.
        return std::make_shared<LibraryMediaMetadataService>(ref.watchShared(databaseProvider), [tools] {
            return tools->getBinaryPath(BinaryType::ffmpeg);
        });
    });

const Provider<LibraryFileOperationRecoveryService> libraryFileOperationRecoveryServiceProvider(
    QStringLiteral("libraryFileOperationRecoveryServiceProvider"), [](ProviderRef& ref) {
        // Not given the work queue, unlike the deletion service, so whoever calls recover must
        // already hold a turn. recoverConfirmedRoot does this.
        return std::make_shared<LibraryFileOperationRecoveryService>(ref.watchShared(databaseProvider),
                                                                     ref.watchShared(librarySyncProvider));
    });

namespace {
// The journal's rows, then a folder deletion a cut left pending (it takes
// its own turn): settled, it counts as recovered; unreadable, unresolved.
QCoro::Task<LibraryRecoveryReport> recoverConfirmedRoot(std::shared_ptr<LibraryRoots> roots,
                                                        std::shared_ptr<LibraryFileOperationRecoveryService> recovery,
                                                        std::shared_ptr<LibraryFolderDeletionService> deletion,
                                                        std::shared_ptr<LibraryWorkQueue> queue, QString root)
{
    // The parameters are values, so the coroutine frame keeps every service alive across the
    // suspensions below, even if the provider that started it is rebuilt meanwhile.
    auto asking = roots->isConfirmed(root);
    // An unconfirmed root ends here with a default report: no turn is taken, and neither the
    // journal nor a pending deletion is touched.
    if (!co_await std::move(asking))
        co_return LibraryRecoveryReport{};
    // Declared outside the block so the counts outlive the turn and the deletion step can add to
    // them.
    LibraryRecoveryReport report;
    {
        // The turn lasts until the block closes, also when recover throws. It must be given up
        // before recoverPendingDelete, which queues for a turn itself: still held, it would keep
        // that call waiting on this coroutine while this coroutine waits on the call.
        const auto turn = co_await queue->enter();
        auto recovering = recovery->recover(root);
        // Not wrapped in caught, so an exception from the journal step leaves the coroutine and
        // the pending deletion is not tried in this run.
        report = co_await std::move(recovering);
    }
    // Turns an exception into a value, so a failed deletion step does not discard the counts the
    // journal step has already produced.
    auto settling = caught(deletion->recoverPendingDelete());
    const Caught<bool> settled = co_await std::move(settling);
    // Three outcomes are possible. Starting from 2 recovered and 1 unresolved, a failure gives 2
    // and 2, true gives 3 and 1, and false, with nothing settled, leaves 2 and 1.
    if (settled.isFailure()) {
        // Logged here because the exception goes no further: the report carries only a count.
        appLogger().error(QStringLiteral("Library recovery failed for a pending folder deletion"),
                          LogError(settled.exceptionOrNull()));
        ++report.unresolved;
    } else if (settled.dataOrThrow()) {
        // Reached only when the result is not a failure, so dataOrThrow has a value to return in
        // the test above.
        ++report.recovered;
    }
    co_return report;
}
} // namespace

const Provider<AsyncValue<LibraryRecoveryReport>> libraryRecoveryProvider(
    QStringLiteral("libraryRecoveryProvider"), [](ProviderRef& ref) {
        // The factory hands over the running task and returns without waiting, so users see a
        // pending value until the report is ready. Because the root is watched, a new root starts
        // a fresh recovery for that folder.
        return AsyncValue<LibraryRecoveryReport>(recoverConfirmedRoot(
            ref.watchShared(libraryRootServiceProvider), ref.watchShared(libraryFileOperationRecoveryServiceProvider),
            ref.watchShared(libraryFolderDeletionServiceProvider), ref.watchShared(libraryWorkQueueProvider),
            ref.watch(libraryRootProvider)));
    });

const Provider<LibraryRoots> libraryRootServiceProvider(QStringLiteral("libraryRootServiceProvider"),
                                                        [](ProviderRef& ref) {
    // Published as LibraryRoots, the interface through which recovery asks whether a root is
    // confirmed.
    return std::shared_ptr<LibraryRoots>(
        std::make_shared<LibraryRootService>(ref.watchShared(databaseProvider), QDir::homePath(),
                                             ref.watchShared(processWorkAdmissionGateProvider),
                                             ref.watchShared(libraryWorkQueueProvider),
                                             ref.watchShared(librarySyncProvider)));
});

const Provider<LibraryDestinationResolver>
    libraryDestinationResolverProvider(QStringLiteral("libraryDestinationResolverProvider"), [](ProviderRef& ref) {
        return std::make_shared<LibraryDestinationResolver>(ref.watchShared(libraryRepositoryProvider));
    });

const Provider<DownloadCollectionDestinationNotifier> downloadCollectionDestinationProvider(
    QStringLiteral("downloadCollectionDestinationProvider"), [](ProviderRef& ref) {
        DownloadCollectionDestinationNotifier::Deps deps;
        deps.store = ref.watchShared(sharedPreferencesProvider);
        // Made in place and not taken from a provider, so each rebuilt notifier gets a collection
        // watch of its own.
        deps.collections = std::make_shared<LibraryCollectionWatch>(ref.watchShared(databaseProvider));
        // A new root gives a new label: the notifier is made again.
        deps.libraryRoot = ref.watch(libraryRootProvider);
        deps.tr = l10n::translationLookup();
        return std::make_shared<DownloadCollectionDestinationNotifier>(std::move(deps));
    });

const Provider<DownloadFolderCommit> downloadFolderCommitProvider(
    QStringLiteral("downloadFolderCommitProvider"), [](ProviderRef& ref) {
        // The root is passed as a plain string, fixed at construction. Since the destination
        // notifier is rebuilt from the same root provider, watching both keeps the commit and the
        // chosen destination on the same folder.
        return std::make_shared<DownloadFolderCommit>(
            ref.watch(libraryRootProvider), ref.watchShared(libraryDestinationResolverProvider),
            ref.watchShared(downloadCollectionDestinationProvider), ref.watchShared(activePresetProvider));
    });

// Depends on no other provider, so a changed root does not rebuild the explorer's notifier.
const Provider<LibraryExplorerNotifier> libraryExplorerProvider(
    QStringLiteral("libraryExplorerProvider"), [](ProviderRef&) { return std::make_shared<LibraryExplorerNotifier>(nullptr); });

const Provider<LibraryFileWork> libraryFileWorkProvider(QStringLiteral("libraryFileWorkProvider"), [](ProviderRef& ref) {
    // Puts moving, discovery and folder deletion behind one interface, using the same service
    // objects the providers above hand to others.
    return std::shared_ptr<LibraryFileWork>(std::make_shared<ServiceLibraryFileWork>(
        ref.watchShared(libraryMediaMoveServiceProvider), ref.watchShared(libraryDiscoveryServiceProvider),
        ref.watchShared(libraryFolderDeletionServiceProvider)));
});

const Provider<LibraryTreeWatch> libraryTreeWatchProvider(QStringLiteral("libraryTreeWatchProvider"), [](ProviderRef&) {
    // The choice of inotify, the Linux kernel's file change notification, is made only here; users
    // of the provider depend on LibraryTreeWatch.
    return std::shared_ptr<LibraryTreeWatch>(std::make_shared<InotifyLibraryTreeWatch>());
});

const Provider<PlaylistLibraryStore> playlistLibraryStoreProvider(QStringLiteral("playlistLibraryStoreProvider"), [](ProviderRef& ref) {
    // Combines the database with the user playlists and the download queue store. The interface it
    // is published as is the type PlaylistWorkspaceState::Parts expects for its store.
    return std::shared_ptr<PlaylistLibraryStore>(std::make_shared<SqlPlaylistLibraryStore>(
        ref.watchShared(databaseProvider), ref.watchShared(userPlaylistsProvider), ref.watchShared(downloadQueueStoreProvider)));
});

} // namespace korvel

#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "features/library/domain/library_recovery_report.h"

#include <QString>

namespace korvel {

class DownloadCollectionDestinationNotifier;
class DownloadFolderCommit;
class LibraryDestinationResolver;
class LibraryRepository;
class LibraryFileOperationRecoveryService;
class LibraryFolderDeletionService;
class LibraryDiscoveryService;
class LibraryExplorerNotifier;
class LibraryFileWork;
class LibraryTreeWatch;
class LibraryImportService;
class LibraryMediaMetadataService;
class LibraryMediaMoveService;
class LibraryRoots;
class LibrarySync;
class LibraryWorkQueue;
class PlaybackFileUse;
class PlaylistLibraryStore;

// The Library Root: the configured download folder, else, while that is
// unresolved, the system download folder a start saves into.
extern const Provider<QString> libraryRootProvider;
// The one queue every library change takes its turn in.
extern const Provider<LibraryWorkQueue> libraryWorkQueueProvider;
// How library changes wait for the disk: the kernel's fsync and syncfs.
extern const Provider<LibrarySync> librarySyncProvider;
// What the player has open, asked before a library move.
extern const Provider<PlaybackFileUse> libraryPlaybackFileUseProvider;
extern const Provider<LibraryRepository> libraryRepositoryProvider;
extern const Provider<LibraryFolderDeletionService> libraryFolderDeletionServiceProvider;
// Files what lies under the Library Root into the library tables.
extern const Provider<LibraryDiscoveryService> libraryDiscoveryServiceProvider;
// Copies or moves files from elsewhere into the library's folders.
extern const Provider<LibraryImportService> libraryImportServiceProvider;
// Moves library media into a collection, downloads and loose files alike.
extern const Provider<LibraryMediaMoveService> libraryMediaMoveServiceProvider;
// The facts of library files, probed with the managed ffmpeg's ffprobe.
extern const Provider<LibraryMediaMetadataService> libraryMediaMetadataServiceProvider;
extern const Provider<LibraryFileOperationRecoveryService> libraryFileOperationRecoveryServiceProvider;
// The recovery of the journal for the confirmed Library Root (three zeros
// while the root is unconfirmed); run again when the root changes.
extern const Provider<AsyncValue<LibraryRecoveryReport>> libraryRecoveryProvider;
// The confirmation and the moves of the Library Root over the database.
extern const Provider<LibraryRoots> libraryRootServiceProvider;
extern const Provider<LibraryDestinationResolver> libraryDestinationResolverProvider;
// The default download collection, its label and its commit.
extern const Provider<DownloadCollectionDestinationNotifier> downloadCollectionDestinationProvider;
// The explorer's node, sort, filter, search and page, kept while the
// process runs.
extern const Provider<LibraryExplorerNotifier> libraryExplorerProvider;
// The moves and the reconcile the explorer starts.
extern const Provider<LibraryFileWork> libraryFileWorkProvider;
// Changes under the Library Root while the explorer is open.
extern const Provider<LibraryTreeWatch> libraryTreeWatchProvider;
// The user playlists as the playlist workspace pages and edits them.
extern const Provider<PlaylistLibraryStore> playlistLibraryStoreProvider;
// The commit of a folder picked on the computer as the download destination.
extern const Provider<DownloadFolderCommit> downloadFolderCommitProvider;

} // namespace korvel

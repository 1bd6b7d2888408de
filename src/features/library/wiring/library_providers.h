#pragma once

#include "core/providers/provider.h"

#include <QString>

namespace korvel {

class DownloadCollectionDestinationNotifier;
class DownloadFolderCommit;
class LibraryDestinationResolver;
class LibraryRepository;
class LibraryRoots;

// The Library Root: the configured download folder, else, while that is
// unresolved, the system download folder a start saves into.
extern const Provider<QString> libraryRootProvider;
extern const Provider<LibraryRepository> libraryRepositoryProvider;
// The confirmation and the moves of the Library Root over the database.
extern const Provider<LibraryRoots> libraryRootServiceProvider;
extern const Provider<LibraryDestinationResolver> libraryDestinationResolverProvider;
// The default download collection, its label and its commit.
extern const Provider<DownloadCollectionDestinationNotifier> downloadCollectionDestinationProvider;
// The commit of a folder picked on the computer as the download destination.
extern const Provider<DownloadFolderCommit> downloadFolderCommitProvider;

} // namespace korvel

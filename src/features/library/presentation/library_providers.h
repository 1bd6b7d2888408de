#pragma once

#include "core/providers/provider.h"

#include <QString>

namespace korvel {

class DownloadCollectionDestinationNotifier;
class DownloadFolderCommit;
class LibraryDestinationResolver;
class LibraryRepository;
class LibraryRootPrompter;
class LibraryRootService;

// The Library Root: the configured download folder.
extern const Provider<QString> libraryRootProvider;
extern const Provider<LibraryRepository> libraryRepositoryProvider;
extern const Provider<LibraryRootService> libraryRootServiceProvider;
extern const Provider<LibraryDestinationResolver> libraryDestinationResolverProvider;
// The default download collection, its label and its commit.
extern const Provider<DownloadCollectionDestinationNotifier> downloadCollectionDestinationProvider;
// The commit of a folder picked on the computer as the download destination.
extern const Provider<DownloadFolderCommit> downloadFolderCommitProvider;
// The dialogs of the Library Root confirmation; the window binds its own.
// Without a window every question is answered as dismissed.
extern const Provider<LibraryRootPrompter> libraryRootPrompterProvider;

} // namespace korvel

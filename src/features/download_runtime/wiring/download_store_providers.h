#pragma once

#include "core/providers/provider.h"

namespace korvel {

class DownloadRepositoryImpl;
class DownloadSourceLookup;
class UserPlaylists;

// The process's one download store, with the vault's rules for downloads
// saved into its inbox.
extern const Provider<DownloadRepositoryImpl> downloadRepositoryProvider;
// The same store's user playlists, as the screens edit them.
extern const Provider<UserPlaylists> userPlaylistsProvider;
// The stored downloads as the screens look one up by its source.
extern const Provider<DownloadSourceLookup> downloadSourceLookupProvider;

} // namespace korvel

#include "features/download_runtime/domain/runtime/playlist_context_holder.h"

namespace korvel {

const Provider<PlaylistContextHolder>
    playlistContextHolderProvider(QStringLiteral("playlistContextHolderProvider"),
                                  [](ProviderRef&) { return std::make_shared<PlaylistContextHolder>(); });

} // namespace korvel

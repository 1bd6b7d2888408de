#include "features/playlists/domain/playlist_sheet_open_count.h"

namespace korvel {

const Provider<PlaylistSheetOpenCount> playlistSheetOpenCountProvider(
    QStringLiteral("playlistSheetOpenCountProvider"), [](ProviderRef&) { return std::make_shared<PlaylistSheetOpenCount>(); });

} // namespace korvel

#include "features/playlists/domain/playlist_sheet_open_count.h"

namespace korvel {

PlaylistSheetOpenCount::Lease PlaylistSheetOpenCount::open()
{
    ++*m_count;
    // The lease keeps the counter itself, so a late close never writes freed memory.
    const std::shared_ptr<int> count = m_count;
    return Lease(nullptr, [count](void*) { --*count; });
}

} // namespace korvel

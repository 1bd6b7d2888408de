/*
 * Hashes a page request over the three fields its equality compares, so equal requests hash alike.
 */
#include "features/playlists/domain/playlist_execution_page_view.h"

#include <QHash>

namespace korvel {

size_t qHash(const PlaylistExecutionPageRequest& request, size_t seed)
{
    return qHashMulti(seed, request.executionId, request.offset, request.limit);
}

} // namespace korvel

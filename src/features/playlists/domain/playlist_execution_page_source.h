#pragma once

#include "features/playlists/domain/playlist_execution_page_view.h"

#include <memory>

namespace korvel {

// The live pages of an execution's items the detail dialog shows.
class PlaylistExecutionPageSource {
public:
    virtual ~PlaylistExecutionPageSource() = default;

    // The live page of a request; the dialog holds it while it shows it.
    virtual std::shared_ptr<PlaylistExecutionPageView> watch(const PlaylistExecutionPageRequest& request) = 0;
    // Told when the dialog lets go of a page.
    virtual void release(const PlaylistExecutionPageRequest& request) = 0;
};

} // namespace korvel

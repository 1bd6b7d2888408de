#pragma once

#include "core/network/state_cell.h"
#include "features/library/domain/playback_file_use.h"
#include "features/playback_state/presentation/playback_surface_session.h"

#include <memory>

namespace korvel {

// The player as the playback surfaces hold it: the session's media key and,
// while a session holds one, the file the player has open.
class SurfacePlaybackFileUse final : public PlaybackFileUse {
public:
    SurfacePlaybackFileUse(std::shared_ptr<PlaybackSurfaceSessionNotifier> session,
                           std::shared_ptr<StateCell<std::optional<QString>>> currentMedia)
        : m_session(std::move(session))
        , m_currentMedia(std::move(currentMedia))
    {
    }

    PlaybackFileUseNow now() const override
    {
        const PlaybackSurfaceSession& session = m_session->state();
        if (!session.kind || session.mediaKey.isEmpty())
            return {};
        return {session.mediaKey, m_currentMedia->state()};
    }

private:
    std::shared_ptr<PlaybackSurfaceSessionNotifier> m_session;
    std::shared_ptr<StateCell<std::optional<QString>>> m_currentMedia;
};

} // namespace korvel

#pragma once

#include "features/library/domain/playlist_playback.h"

#include <memory>

namespace korvel {

class PlaybackQueueNotifier;
class PlayerScreens;

// A playlist played as the play queue, its starting download opened in the
// player.
class QueuePlaylistPlayback final : public PlaylistPlayback {
public:
    // Throws std::invalid_argument naming a missing part.
    QueuePlaylistPlayback(std::shared_ptr<PlaybackQueueNotifier> queue, std::shared_ptr<PlayerScreens> screens);

    void play(QPointer<QObject> view, QList<DownloadEntity> queue, int startIndex) override;

private:
    std::shared_ptr<PlaybackQueueNotifier> m_queue;
    std::shared_ptr<PlayerScreens> m_screens;
};

} // namespace korvel

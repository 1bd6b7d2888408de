/*
 * Hands a playlist's downloads to the play queue and then opens the player screen on the starting
 * one.
 */
#include "features/library/wiring/queue_playlist_playback.h"

#include "core/utils/required_port.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/playback_state/domain/player_screens.h"

namespace korvel {

QueuePlaylistPlayback::QueuePlaylistPlayback(std::shared_ptr<PlaybackQueueNotifier> queue,
                                             std::shared_ptr<PlayerScreens> screens)
    : m_queue(requiredPort(std::move(queue), "QueuePlaylistPlayback", "PlaybackQueueNotifier"))
    , m_screens(requiredPort(std::move(screens), "QueuePlaylistPlayback", "PlayerScreens"))
{
}

void QueuePlaylistPlayback::play(QPointer<QObject> view, QList<DownloadEntity> queue, int startIndex)
{
    // An empty queue ends here for any index, as 0 >= 0 holds, so at() below stays in range. A
    // view already destroyed leaves the QPointer null, and nothing is played.
    if (!view || startIndex < 0 || startIndex >= queue.size())
        return;
    m_queue->setQueue(queue, startIndex);
    m_screens->openPlayerScreen(queue.at(startIndex));
}

} // namespace korvel

#pragma once

#include <memory>

namespace korvel {

class FloatingVideoHost;
class PlaybackSurfaceSessionNotifier;

// The floating video and the full player keep who owns the media; the
// playback surface session follows them for as long as the host lives, so
// readers of the session (the session record's activity) see it.
void bindPlaybackSurfaceSession(FloatingVideoHost& host,
                                std::shared_ptr<PlaybackSurfaceSessionNotifier> session);

} // namespace korvel

/*
 * Keeps the playback surface session in step with the floating video host, once on binding and
 * again on each change signal: a present surface is claimed, an absent one releases what the
 * session holds.
 */
#include "app/playback_surface_binding.h"

#include "features/playback_types/playback_surface_session.h"
#include "features/player/presentation/floating_video_host.h"

namespace korvel {

namespace {

void mirrorHostSurface(const FloatingVideoHost& host, PlaybackSurfaceSessionNotifier& session) {
    if (const auto surface = host.surface()) {
        session.claim(surface->first, surface->second);
        return;
    }
    const PlaybackSurfaceSession& current = session.state();
    if (current.kind)
        session.release(*current.kind, current.mediaKey);
}

} // namespace

void bindPlaybackSurfaceSession(FloatingVideoHost& host,
                                std::shared_ptr<PlaybackSurfaceSessionNotifier> session) {
    // The connection must not prolong the session's life; once it is gone, changes are ignored.
    const std::weak_ptr<PlaybackSurfaceSessionNotifier> weak = session;
    FloatingVideoHost* source = &host;
    QObject::connect(source, &FloatingVideoHost::changed, source, [source, weak] {
        if (const auto target = weak.lock())
            mirrorHostSurface(*source, *target);
    });
    // Covers a surface that existed before the connection was made.
    mirrorHostSurface(host, *session);
}

} // namespace korvel

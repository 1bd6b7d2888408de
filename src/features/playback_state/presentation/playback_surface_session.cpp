/*
 * Tracks which surface holds playback by replacing one state value, whose generation grows with
 * every claim or release that takes effect.
 */
#include "features/playback_state/presentation/playback_surface_session.h"

namespace korvel {

PlaybackSurfaceSessionNotifier::PlaybackSurfaceSessionNotifier(QObject* parent)
    : StateNotifier<PlaybackSurfaceSession>(PlaybackSurfaceSession{}, parent) {}

void PlaybackSurfaceSessionNotifier::claim(PlaybackSurfaceKind kind, const QString& mediaKey) {
    // Claiming again what is already held leaves the generation alone.
    if (state().owns(kind, mediaKey))
        return;
    setState(PlaybackSurfaceSession{kind, mediaKey, state().generation + 1});
}

void PlaybackSurfaceSessionNotifier::release(PlaybackSurfaceKind kind, const QString& mediaKey) {
    // If A claims (generation 1) and then B (2), a late release by A is ignored; B's own release
    // makes it 3.
    if (!state().owns(kind, mediaKey))
        return;
    setState(PlaybackSurfaceSession{std::nullopt, QString(), state().generation + 1});
}

const Provider<PlaybackSurfaceSessionNotifier>
    playbackSurfaceSessionProvider(QStringLiteral("playbackSurfaceSessionProvider"), [](ProviderRef&) {
        return std::make_shared<PlaybackSurfaceSessionNotifier>();
    });

} // namespace korvel

#pragma once

#include "core/providers/provider.h"
#include "core/providers/state_notifier.h"
#include "features/playback_state/domain/playback_surface.h"

#include <QString>
#include <optional>

namespace korvel {

// Which surface owns the current media. No kind means no media surface is
// active; every change counts one generation up.
struct PlaybackSurfaceSession {
    std::optional<PlaybackSurfaceKind> kind;
    // The download id in decimal; empty without a kind.
    QString mediaKey;
    quint64 generation = 0;

    bool owns(PlaybackSurfaceKind surface, const QString& key) const {
        return kind == surface && mediaKey == key;
    }
    bool operator==(const PlaybackSurfaceSession&) const = default;
};

// Gives the playback surface to one (kind, media key) pair at a time; a
// surface frees it only while its own claim still holds, so it never frees a
// session another surface claimed after it.
class PlaybackSurfaceSessionNotifier final : public StateNotifier<PlaybackSurfaceSession> {
    Q_OBJECT
public:
    explicit PlaybackSurfaceSessionNotifier(QObject* parent = nullptr);

    void claim(PlaybackSurfaceKind kind, const QString& mediaKey);
    void release(PlaybackSurfaceKind kind, const QString& mediaKey);
    // A download id is its media key in decimal.
    void claim(PlaybackSurfaceKind kind, qint64 downloadId) { claim(kind, QString::number(downloadId)); }
    void release(PlaybackSurfaceKind kind, qint64 downloadId) { release(kind, QString::number(downloadId)); }
};

extern const Provider<PlaybackSurfaceSessionNotifier> playbackSurfaceSessionProvider;

} // namespace korvel

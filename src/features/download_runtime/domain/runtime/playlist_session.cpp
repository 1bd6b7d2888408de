/*
 * Names the phases of a playlist session and creates its starting state. Fields that start() does
 * not assign keep the defaults declared in the struct, so changing a default changes every new
 * batch.
 */
#include "features/download_runtime/domain/runtime/playlist_session.h"

namespace korvel {

QString toString(PlaylistSessionPhase phase) {
    switch (phase) {
    case PlaylistSessionPhase::extracting:
        return QStringLiteral("PlaylistSessionPhase.extracting");
    case PlaylistSessionPhase::selecting:
        return QStringLiteral("PlaylistSessionPhase.selecting");
    case PlaylistSessionPhase::queueing:
        return QStringLiteral("PlaylistSessionPhase.queueing");
    case PlaylistSessionPhase::finished:
        // Leaving the switch here gives values outside the enum a result too: they read as
        // finished.
        break;
    }
    return QStringLiteral("PlaylistSessionPhase.finished");
}

PlaylistSession PlaylistSession::start(QString id, QString title, std::optional<QString> playlistId,
                                       int total) {
    PlaylistSession session;
    session.id = std::move(id);
    session.title = std::move(title);
    session.playlistId = std::move(playlistId);
    session.total = total;
    return session;
}

} // namespace korvel

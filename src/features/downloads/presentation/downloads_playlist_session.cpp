/*
 * Keeps the progress of one playlist run in m_state.activePlaylist, from its start through
 * extracting and queueing to finished. Edits take a copy of the session, change it and hand it to
 * publishKeepingError as a state change, so m_state is not modified in place. A session is
 * addressed by its id, and calls with an id that does not match leave the state as it is. The
 * counters and the phase move only while the session is active, so startPlaylistSession has to
 * come first.
 */
#include "features/downloads/presentation/downloads_notifier.h"

namespace korvel {

// Refuses while another session is active; a finished one is simply replaced.
bool DownloadsNotifier::startPlaylistSession(const QString& id, int total, const QString& groupId,
                                             const QString& title) {
    if (m_state.activePlaylist && m_state.activePlaylist->active) {
        return false;
    }
    PlaylistSession session;
    session.id = id;
    session.title = title;
    session.groupId = groupId;
    session.total = total;
    session.phase = PlaylistSessionPhase::extracting;
    session.active = true;
    DownloadsState::Change change;
    change.activePlaylist = std::optional<PlaylistSession>(std::move(session));
    publishKeepingError(std::move(change));
    return true;
}

// Shared path of the phase and counter updates; false means the id does not match or the session
// has ended, and `change` was not run.
bool DownloadsNotifier::changeActivePlaylist(const QString& id, const std::function<void(PlaylistSession&)>& change) {
    if (!isPlaylistSessionActive(id)) {
        return false;
    }
    PlaylistSession session = *m_state.activePlaylist;
    change(session);
    DownloadsState::Change next;
    next.activePlaylist = std::optional<PlaylistSession>(std::move(session));
    publishKeepingError(std::move(next));
    return true;
}

bool DownloadsNotifier::updatePlaylistPhase(const QString& id) {
    // A session already in queueing returns false here, so the same phase is not published twice.
    if (isPlaylistSessionActive(id) && m_state.activePlaylist->phase == PlaylistSessionPhase::queueing) {
        return false;
    }
    return changeActivePlaylist(id, [](PlaylistSession& s) { s.phase = PlaylistSessionPhase::queueing; });
}

bool DownloadsNotifier::incrementPlaylistCompleted(const QString& id) {
    return changeActivePlaylist(id, [](PlaylistSession& s) { ++s.completed; });
}

bool DownloadsNotifier::incrementPlaylistSkipped(const QString& id) {
    return changeActivePlaylist(id, [](PlaylistSession& s) { ++s.skipped; });
}

// The failure counts even without a row id, so `failed` can exceed the length of
// failedDownloadIds.
bool DownloadsNotifier::incrementPlaylistFailed(const QString& id, std::optional<qint64> downloadId) {
    return changeActivePlaylist(id, [downloadId](PlaylistSession& s) {
        ++s.failed;
        if (downloadId) {
            s.failedDownloadIds.append(*downloadId);
        }
    });
}

bool DownloadsNotifier::isPlaylistSessionActive(const QString& id) const {
    return m_state.activePlaylist && m_state.activePlaylist->id == id && m_state.activePlaylist->active;
}

void DownloadsNotifier::endPlaylistSession(const QString& id) {
    if (!m_state.activePlaylist || m_state.activePlaylist->id != id) {
        return;
    }
    PlaylistSession session = *m_state.activePlaylist;
    session.phase = PlaylistSessionPhase::finished;
    session.active = false;
    DownloadsState::Change change;
    change.activePlaylist = std::optional<PlaylistSession>(std::move(session));
    publishKeepingError(std::move(change));
}

} // namespace korvel

/*
 * Keeps the running attempt number per download and emits changed() only when the map's content
 * really changes.
 */
#include "features/ytdlp/domain/youtube_http_recovery.h"

namespace korvel {

void YouTubeHttpRecovery::set(qint64 downloadId, int attempt) {
    // A missing id reads as 0, which equals no accepted number, so a first set always passes.
    if (attempt < 1 || attempt > 3 || m_active.value(downloadId) == attempt) {
        return;
    }
    m_active.insert(downloadId, attempt);
    Q_EMIT changed();
}

void YouTubeHttpRecovery::clear(qint64 downloadId) {
    if (m_active.remove(downloadId) > 0) {
        Q_EMIT changed();
    }
}

} // namespace korvel

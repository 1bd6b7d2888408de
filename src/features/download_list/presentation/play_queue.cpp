/*
 * Keeps an ordered list of playable downloads and the index of the current one, with -1 for none.
 * Each way in filters by `isPlayable`, and each edit that takes effect adjusts the index before
 * `changed` is emitted, so listeners see both in step.
 */
#include "features/download_list/presentation/play_queue.h"

#include "core/utils/files/file_utils.h"
#include "features/download_list/presentation/download_files.h"

namespace korvel {

bool PlayQueue::isPlayable(const DownloadEntity& d) {
    return d.status == DownloadStatus::completed &&
           (FileUtils::isVideoFile(d.filename) || FileUtils::isAudioFile(d.filename)) &&
           DownloadFiles::containedPath(d).has_value();
}

int PlayQueue::indexOf(qint64 id) const {
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return i;
    }
    return -1;
}

void PlayQueue::setQueue(const QList<DownloadEntity>& downloads, int startIndex) {
    m_items.clear();
    m_current = -1;
    for (int i = 0; i < downloads.size(); ++i) {
        if (!isPlayable(downloads[i]))
            continue;
        // The index is a place among the kept entries, not the given ones: with a start of 2 and
        // entry 1 unplayable, entry 2 becomes current at index 1.
        if (m_current < 0 && i >= startIndex)
            m_current = int(m_items.size());
        m_items.append(downloads[i]);
    }
    Q_EMIT changed();
}

void PlayQueue::playNext(const DownloadEntity& download) {
    if (!isPlayable(download))
        return;
    if (m_items.isEmpty()) {
        m_items = {download};
        m_current = 0;
        Q_EMIT changed();
        return;
    }
    const int existing = indexOf(download.id);
    if (existing >= 0 && existing == m_current)
        return;
    if (existing >= 0) {
        m_items.removeAt(existing);
        // Removing an earlier entry shifts the current one down. In A, B, C with C current,
        // playing A next gives B, C, A with C now at 1.
        if (existing < m_current)
            --m_current;
    }
    m_items.insert(m_current + 1, download);
    Q_EMIT changed();
}

void PlayQueue::addToQueue(const DownloadEntity& download) {
    if (!isPlayable(download) || indexOf(download.id) >= 0)
        return;
    m_items.append(download);
    if (m_current < 0)
        m_current = 0;
    Q_EMIT changed();
}

} // namespace korvel

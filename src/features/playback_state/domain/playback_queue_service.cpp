/*
 * Keeps the list of downloads to play and decides which comes next or before, in list order or
 * shuffled, under the repeat mode. Shuffling leaves the list itself alone: a separate order of ids
 * is walked by its own position, and each hit is translated back to an index in the list. Methods
 * that change the list or the current item therefore have to keep index, order and position in
 * agreement. Files are checked on disk again at each step, so an item whose file has gone is
 * passed over but stays queued.
 */
#include "features/playback_state/domain/playback_queue_service.h"

#include "core/utils/files/file_utils.h"
#include "core/utils/random/system_random.h"
#include "core/utils/required_port.h"

#include <QFileInfo>
#include <algorithm>

namespace korvel {

// Judges by the record alone: completed, a video or audio name, and a path that stays within the
// save folder. Whether the file exists is left to isPlayableQueueItem.
bool isPlayableQueueCandidate(const DownloadEntity& download)
{
    return download.status == DownloadStatus::completed &&
           (FileUtils::isVideoFile(download.filename) || FileUtils::isAudioFile(download.filename)) &&
           FileUtils::resolvePathWithinRoot(download.filename, download.savePath).has_value();
}

bool isPlayableQueueItem(const DownloadEntity& download)
{
    if (!isPlayableQueueCandidate(download))
        return false;
    const std::optional<QString> path = FileUtils::resolvePathWithinRoot(download.filename, download.savePath);
    // The candidate check resolved the same path successfully, so the optional holds a value. A
    // folder or a missing file does not count.
    return QFileInfo(*path).isFile();
}

PlaybackQueueService::PlaybackQueueService()
    : PlaybackQueueService(std::make_shared<SystemRandom>())
{
}

PlaybackQueueService::PlaybackQueueService(std::shared_ptr<RandomSource> random)
    : m_random(requiredPort(std::move(random), "PlaybackQueueService", "random source"))
{
}

int PlaybackQueueService::indexOf(qint64 id) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return i;
    }
    return -1;
}

bool PlaybackQueueService::playableAt(int index) const
{
    // The range check also covers the -1 that indexOf gives for an unknown id.
    return index >= 0 && index < m_items.size() && isPlayableQueueItem(m_items[index]);
}

std::optional<qint64> PlaybackQueueService::currentId() const
{
    if (m_current < 0 || m_current >= m_items.size())
        return std::nullopt;
    return m_items[m_current].id;
}

QList<qint64> PlaybackQueueService::shuffled(QList<qint64> ids)
{
    // Fisher-Yates: every order equally likely.
    for (qsizetype i = ids.size() - 1; i > 0; --i)
        ids.swapItemsAt(i, m_random->below(int(i) + 1));
    return ids;
}

// Begins a new pass with the current item first, at position 0, so that it is not played again
// later in the pass. Without a current item, all ids are shuffled.
void PlaybackQueueService::startShuffleCycle()
{
    const std::optional<qint64> current = currentId();
    QList<qint64> others;
    for (const DownloadEntity& item : m_items) {
        if (item.id != current)
            others.append(item.id);
    }
    m_shuffleOrder = shuffled(std::move(others));
    if (current)
        m_shuffleOrder.prepend(*current);
    m_shufflePosition = 0;
}

// Answers from the mode and position without looking at the disk, so step may still find nothing
// that plays.
bool PlaybackQueueService::hasNext() const
{
    if (m_items.isEmpty())
        return false;
    if (m_repeat != QueueRepeatMode::off)
        return true;
    return m_shuffle ? m_shufflePosition < m_shuffleOrder.size() - 1 : m_current < m_items.size() - 1;
}

bool PlaybackQueueService::hasPrevious() const
{
    if (m_items.isEmpty())
        return false;
    if (m_repeat == QueueRepeatMode::repeatOne)
        return true;
    // Repeat-all makes no difference here, since a shuffled step backwards never wraps into
    // another pass.
    if (m_shuffle)
        return m_shufflePosition > 0;
    return m_repeat == QueueRepeatMode::repeatAll || m_current > 0;
}

void PlaybackQueueService::setQueue(const QList<DownloadEntity>& downloads, int startIndex)
{
    m_items.clear();
    // Counts the items kept ahead of the start, because dropped ones shift the indices. With [A,
    // B, C], B unplayable and start 2, one is kept before it, and index 1 of [A, C] is C. If the
    // start itself is dropped, the next kept item takes its place, or the last one when none
    // follows.
    int before = 0;
    for (int i = 0; i < downloads.size(); ++i) {
        if (!isPlayableQueueItem(downloads[i]))
            continue;
        if (i < startIndex)
            ++before;
        m_items.append(downloads[i]);
    }
    m_current = m_items.isEmpty() ? -1 : std::clamp(before, 0, int(m_items.size()) - 1);
    if (m_shuffle)
        startShuffleCycle();
}

std::optional<DownloadEntity> PlaybackQueueService::step(int direction)
{
    if (m_items.isEmpty())
        return std::nullopt;
    // Repeat-one gives the same item in both directions and moves nothing.
    if (m_repeat == QueueRepeatMode::repeatOne)
        return playableAt(m_current) ? std::optional(m_items[m_current]) : std::nullopt;
    return m_shuffle ? shuffledStep(direction) : linearStep(direction);
}

std::optional<DownloadEntity> PlaybackQueueService::linearStep(int direction)
{
    const int length = int(m_items.size());
    int position = m_current;
    // At most one full round: with three items, current 2 and repeat-all, going forward probes 0,
    // 1 and then 2 itself. The bound ends the search when no file plays, and the current index
    // changes only on a hit.
    for (int probe = 0; probe < length; ++probe) {
        position += direction;
        if (position < 0 || position >= length) {
            if (m_repeat != QueueRepeatMode::repeatAll)
                return std::nullopt;
            position = direction > 0 ? 0 : length - 1;
        }
        if (playableAt(position)) {
            m_current = position;
            return m_items[position];
        }
    }
    return std::nullopt;
}

std::optional<DownloadEntity> PlaybackQueueService::shuffledStep(int direction)
{
    // Unplayable entries are skipped; position and index move together, and only on a hit.
    for (int position = m_shufflePosition + direction; position >= 0 && position < m_shuffleOrder.size();
         position += direction) {
        const int index = indexOf(m_shuffleOrder[position]);
        if (playableAt(index)) {
            m_shufflePosition = position;
            m_current = index;
            return m_items[index];
        }
    }
    if (direction < 0 || m_repeat != QueueRepeatMode::repeatAll)
        return std::nullopt;
    return newShuffledCycle();
}

// After a full pass the next one never starts with the item just played,
// unless nothing else can play.
std::optional<DownloadEntity> PlaybackQueueService::newShuffledCycle()
{
    QList<qint64> ids;
    for (const DownloadEntity& item : m_items)
        ids.append(item.id);
    ids = shuffled(std::move(ids));
    const std::optional<qint64> current = currentId();
    std::optional<qint64> chosen;
    for (const qint64 id : ids) {
        if (id != current && playableAt(indexOf(id))) {
            chosen = id;
            break;
        }
    }
    // The item just played is the last resort, for a queue in which it alone still plays.
    if (!chosen && current && playableAt(m_current))
        chosen = current;
    if (!chosen)
        return std::nullopt;
    // Moves the chosen id to the front and keeps the rest in shuffled order: [5, 2, 9] with 5 just
    // played becomes [2, 5, 9]. The old order stays untouched until a choice is found.
    ids.removeOne(*chosen);
    ids.prepend(*chosen);
    m_shuffleOrder = std::move(ids);
    m_shufflePosition = 0;
    m_current = indexOf(*chosen);
    return m_items[m_current];
}

std::optional<DownloadEntity> PlaybackQueueService::jumpTo(int index)
{
    if (!playableAt(index))
        return std::nullopt;
    // A jump to another item while shuffling starts a new pass from it; a jump to the current one
    // keeps the pass under way.
    const int previous = std::exchange(m_current, index);
    if (m_shuffle && index != previous)
        startShuffleCycle();
    return m_items[index];
}

// Unlike jumpTo, this checks only the range and not the file, and an index outside the list
// changes nothing.
void PlaybackQueueService::restoreCurrentIndex(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    const int previous = std::exchange(m_current, index);
    if (m_shuffle && index != previous)
        startShuffleCycle();
}

void PlaybackQueueService::addToQueue(const DownloadEntity& download)
{
    // An id already queued keeps its place. The first item added to an empty queue becomes the
    // current one.
    if (!isPlayableQueueItem(download) || indexOf(download.id) >= 0)
        return;
    m_items.append(download);
    if (m_current < 0)
        m_current = 0;
    if (m_shuffle)
        m_shuffleOrder.append(download.id);
}

void PlaybackQueueService::playNext(const DownloadEntity& download)
{
    if (!isPlayableQueueItem(download))
        return;
    const std::optional<qint64> current = currentId();
    if (current == download.id)
        return;
    // Removing the earlier entry keeps ids unique, so asking for a queued item moves it.
    m_items.removeIf([&](const DownloadEntity& item) { return item.id == download.id; });
    if (m_items.isEmpty()) {
        m_items = {download};
        m_current = 0;
        if (m_shuffle)
            startShuffleCycle();
        return;
    }
    // The removal may have shifted the current item, so it is found again by id. For [1, 2, 3] at
    // 3, playing 1 next leaves [2, 3] with index 1, then gives [2, 3, 1].
    m_current = current ? indexOf(*current) : std::min(m_current, int(m_items.size()) - 1);
    m_items.insert(std::clamp(m_current + 1, 0, int(m_items.size())), download);
    if (!m_shuffle)
        return;
    const int queued = int(m_shuffleOrder.indexOf(download.id));
    if (queued >= 0) {
        // Taking out an entry ahead of the position moves the position back by one, so it still
        // points at the same item. For [4, 7, 9, 2] at 9, playing 4 next gives [7, 9, 4, 2] with
        // position 1.
        m_shuffleOrder.removeAt(queued);
        if (queued < m_shufflePosition)
            --m_shufflePosition;
    }
    m_shuffleOrder.insert(std::clamp(m_shufflePosition + 1, 0, int(m_shuffleOrder.size())), download.id);
}

QueueRepeatMode PlaybackQueueService::cycleRepeatMode()
{
    m_repeat = m_repeat == QueueRepeatMode::off         ? QueueRepeatMode::repeatAll
               : m_repeat == QueueRepeatMode::repeatAll ? QueueRepeatMode::repeatOne
                                                        : QueueRepeatMode::off;
    return m_repeat;
}

void PlaybackQueueService::setShuffle(bool enabled)
{
    if (enabled == m_shuffle)
        return;
    // Switching off leaves the current index alone, so linear stepping goes on from the item
    // reached by shuffling.
    m_shuffle = enabled;
    if (enabled)
        startShuffleCycle();
}

bool PlaybackQueueService::toggleShuffle()
{
    setShuffle(!m_shuffle);
    return m_shuffle;
}

} // namespace korvel

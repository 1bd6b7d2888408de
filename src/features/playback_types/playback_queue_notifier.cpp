/*
 * Keeps an ordered list of playable downloads with one current index, and works out which item
 * comes before or after it under the repeat and shuffle modes. List order is never changed by
 * shuffling: a shuffled pass lives in two lists of ids, those still to play and those already
 * left, which `next` and `previous` move ids between. Ids are used there because indexes shift
 * when items are inserted. Changes to the queue, the position or a mode are announced through one
 * signal.
 */
#include "features/playback_types/playback_queue_notifier.h"

#include "core/providers/provider_container.h"
#include "core/utils/files/file_utils.h"

#include <QRandomGenerator>

namespace korvel {

// An empty function is replaced by Qt's global generator, so the member can always be called.
// Passing one's own makes the shuffle order predictable.
PlaybackQueueNotifier::PlaybackQueueNotifier(std::function<int(int)> randomBelow, QObject* parent)
    : QObject(parent)
    , m_randomBelow(randomBelow ? std::move(randomBelow)
                                : [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); }) {
}

// The path is resolved last, just for completed media files. A name that leads out of the save
// folder makes the item unplayable.
bool PlaybackQueueNotifier::isPlayable(const DownloadEntity& d) {
    return d.status == DownloadStatus::completed &&
           (FileUtils::isVideoFile(d.filename) || FileUtils::isAudioFile(d.filename)) &&
           FileUtils::resolvePathWithinRoot(d.filename, d.savePath).has_value();
}

int PlaybackQueueNotifier::indexOf(qint64 id) const {
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return i;
    }
    return -1;
}

QList<qint64> PlaybackQueueNotifier::downloadIds() const {
    QList<qint64> ids;
    ids.reserve(m_items.size());
    for (const DownloadEntity& item : m_items)
        ids.append(item.id);
    return ids;
}

std::optional<qint64> PlaybackQueueNotifier::currentDownloadId() const {
    if (m_current < 0 || m_current >= m_items.size())
        return std::nullopt;
    return m_items[m_current].id;
}

// `startIndex` counts in the list passed in, before unplayable items are dropped. For a video, a
// text file and a song with `startIndex` 1, the text file is skipped and the song becomes current,
// at index 1 of the queue. With nothing playable from there on, no item is current, and in list
// order `next` then begins at the first.
void PlaybackQueueNotifier::setQueue(const QList<DownloadEntity>& downloads, int startIndex) {
    m_items.clear();
    m_current = -1;
    for (int i = 0; i < downloads.size(); ++i) {
        if (!isPlayable(downloads[i]))
            continue;
        if (m_current < 0 && i >= startIndex)
            m_current = int(m_items.size());
        m_items.append(downloads[i]);
    }
    reshuffle();
    Q_EMIT changed();
}

void PlaybackQueueNotifier::playNext(const DownloadEntity& download) {
    if (!isPlayable(download))
        return;
    if (m_items.isEmpty()) {
        m_items = {download};
        m_current = 0;
        reshuffle();
        Q_EMIT changed();
        return;
    }
    const int existing = indexOf(download.id);
    if (existing >= 0 && existing == m_current)
        return;
    // Taking out an item ahead of the current one shifts the current one down. With A, B, C and C
    // current at 2, asking for A removes it, moves the index to 1 and inserts A at 2: B, C, A,
    // with C still current.
    if (existing >= 0) {
        m_items.removeAt(existing);
        if (existing < m_current)
            --m_current;
    }
    m_items.insert(m_current + 1, download);
    // Asked for next, it comes next even in shuffle order.
    m_shuffleLeft.removeAll(download.id);
    if (m_shuffle)
        m_shuffleLeft.prepend(download.id);
    Q_EMIT changed();
}

void PlaybackQueueNotifier::addToQueue(const DownloadEntity& download) {
    if (!isPlayable(download) || indexOf(download.id) >= 0)
        return;
    m_items.append(download);
    if (m_current < 0)
        m_current = 0;
    // The bound is one more than the number of ids left, so the new item may also land at the very
    // end of the pass.
    if (m_shuffle)
        m_shuffleLeft.insert(m_randomBelow(int(m_shuffleLeft.size()) + 1), download.id);
    Q_EMIT changed();
}

void PlaybackQueueNotifier::setRepeatMode(RepeatMode mode) {
    m_repeat = mode;
    Q_EMIT changed();
}

void PlaybackQueueNotifier::setShuffle(bool on) {
    if (on == m_shuffle)
        return;
    m_shuffle = on;
    reshuffle();
    Q_EMIT changed();
}

// Goes through `setRepeatMode`, which sends the signal.
PlaybackQueueNotifier::RepeatMode PlaybackQueueNotifier::cycleRepeatMode() {
    setRepeatMode(m_repeat == RepeatMode::off ? RepeatMode::all
                  : m_repeat == RepeatMode::all ? RepeatMode::one
                                                : RepeatMode::off);
    return m_repeat;
}

bool PlaybackQueueNotifier::toggleShuffle() {
    setShuffle(!m_shuffle);
    return m_shuffle;
}

bool PlaybackQueueNotifier::hasNext() const {
    if (m_items.isEmpty())
        return false;
    if (m_repeat != RepeatMode::off)
        return true;
    // Without repeat, a shuffled pass ends when no ids are left, wherever the current item stands
    // in the list.
    return m_shuffle ? !m_shuffleLeft.isEmpty() : m_current < m_items.size() - 1;
}

bool PlaybackQueueNotifier::hasPrevious() const {
    if (m_items.isEmpty())
        return false;
    if (m_repeat == RepeatMode::one)
        return true;
    if (m_shuffle)
        return !m_shufflePlayed.isEmpty();
    return m_repeat == RepeatMode::all || m_current > 0;
}

// Every item but the current one, in random order.
void PlaybackQueueNotifier::reshuffle() {
    m_shuffleLeft.clear();
    m_shufflePlayed.clear();
    if (!m_shuffle)
        return;
    // With no current item, the comparison below is true for each id, so the whole queue goes into
    // the pass. Each id is put at a random place among those already there: with two in the list,
    // the draw is from three places.
    const std::optional<qint64> current = currentDownloadId();
    for (const DownloadEntity& item : m_items) {
        if (item.id != current)
            m_shuffleLeft.insert(m_randomBelow(int(m_shuffleLeft.size()) + 1), item.id);
    }
}

// Picks a target by mode, notes the item being left, then moves. Take A, B, C shuffled with A
// current and C, B left: the calls give C, then B, and the played list is A, C. When repeating
// all, the next call starts a new pass of A and C, and the played list restarts with B.
std::optional<DownloadEntity> PlaybackQueueNotifier::next() {
    if (m_items.isEmpty())
        return std::nullopt;
    int target = repeatedIndex();
    if (target >= 0) {
    } else if (m_shuffle) {
        if (m_shuffleLeft.isEmpty() && m_repeat == RepeatMode::all)
            reshuffle();
        while (target < 0 && !m_shuffleLeft.isEmpty())
            target = indexOf(m_shuffleLeft.takeFirst());
        // A queue of one repeats that one.
        if (target < 0 && m_repeat == RepeatMode::all && m_items.size() == 1)
            target = 0;
    } else if (m_current + 1 < m_items.size()) {
        target = m_current + 1;
    } else if (m_repeat == RepeatMode::all) {
        target = 0;
    }
    // Noted before `moveTo` changes the current item, so that `previous` can return to it.
    // Repeating one item or staying on the same one adds nothing.
    if (target >= 0 && m_shuffle && m_repeat != RepeatMode::one && target != m_current) {
        if (const std::optional<qint64> left = currentDownloadId())
            m_shufflePlayed.append(*left);
    }
    return moveTo(target);
}

int PlaybackQueueNotifier::repeatedIndex() const {
    return m_repeat == RepeatMode::one && m_current >= 0 && m_current < m_items.size() ? m_current : -1;
}

// The index is set before the signal, so listeners already read the new item. The signal is sent
// even if the item stays the same.
std::optional<DownloadEntity> PlaybackQueueNotifier::moveTo(int target) {
    if (target < 0)
        return std::nullopt;
    m_current = target;
    Q_EMIT changed();
    return m_items[target];
}

std::optional<DownloadEntity> PlaybackQueueNotifier::previous() {
    if (m_items.isEmpty())
        return std::nullopt;
    int target = repeatedIndex();
    if (target >= 0) {
    } else if (m_shuffle) {
        // Shuffle steps back through what it played; it never wraps backwards.
        while (target < 0 && !m_shufflePlayed.isEmpty())
            target = indexOf(m_shufflePlayed.takeLast());
        if (target >= 0) {
            // The item being left goes to the front of the pass, so a following `next` returns to
            // it.
            if (const std::optional<qint64> left = currentDownloadId())
                m_shuffleLeft.prepend(*left);
        }
    } else if (m_current > 0) {
        target = m_current - 1;
    } else if (m_repeat == RepeatMode::all) {
        target = int(m_items.size()) - 1;
    }
    return moveTo(target);
}

void PlaybackQueueNotifier::restoreCurrentIndex(int index) {
    if (index < 0 || index >= m_items.size() || index == m_current)
        return;
    m_current = index;
    Q_EMIT changed();
}

const Provider<PlaybackQueueNotifier>
    playbackQueueProvider(QStringLiteral("playbackQueueProvider"),
                          [](ProviderRef&) { return std::make_shared<PlaybackQueueNotifier>(); });

} // namespace korvel

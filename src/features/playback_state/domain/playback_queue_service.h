#pragma once

#include "core/utils/random/random_source.h"
#include "features/download_model/domain/entities/download_entity.h"

#include <QList>
#include <memory>
#include <optional>

namespace korvel {

enum class QueueRepeatMode { off, repeatAll, repeatOne };

// A finished video or audio download whose file name stays inside its save
// folder: what a list offers to play.
bool isPlayableQueueCandidate(const DownloadEntity& download);
// A candidate whose file still exists; asked again at every step, so a file
// deleted after it was queued is skipped.
bool isPlayableQueueItem(const DownloadEntity& download);

// The play queue's rules: order, wrap-around, shuffle cycles, duplicates and
// playability. Items are known by their download id.
class PlaybackQueueService final {
public:
    // Shuffles draw from the system's random numbers, so every order is equally likely.
    PlaybackQueueService();
    explicit PlaybackQueueService(std::shared_ptr<RandomSource> random);

    const QList<DownloadEntity>& items() const { return m_items; }
    bool isNotEmpty() const { return !m_items.isEmpty(); }
    int currentIndex() const { return m_current; }
    QueueRepeatMode repeatMode() const { return m_repeat; }
    bool shuffleEnabled() const { return m_shuffle; }
    bool hasNext() const;
    bool hasPrevious() const;

    void setQueue(const QList<DownloadEntity>& downloads, int startIndex);
    std::optional<DownloadEntity> next() { return step(1); }
    std::optional<DownloadEntity> previous() { return step(-1); }
    std::optional<DownloadEntity> jumpTo(int index);
    void restoreCurrentIndex(int index);
    void addToQueue(const DownloadEntity& download);
    void playNext(const DownloadEntity& download);
    QueueRepeatMode cycleRepeatMode();
    void setShuffle(bool enabled);
    bool toggleShuffle();

private:
    std::optional<DownloadEntity> step(int direction);
    std::optional<DownloadEntity> linearStep(int direction);
    std::optional<DownloadEntity> shuffledStep(int direction);
    std::optional<DownloadEntity> newShuffledCycle();
    std::optional<qint64> currentId() const;
    int indexOf(qint64 id) const;
    bool playableAt(int index) const;
    void startShuffleCycle();
    QList<qint64> shuffled(QList<qint64> ids);

    QList<DownloadEntity> m_items;
    int m_current = -1;
    QueueRepeatMode m_repeat = QueueRepeatMode::off;
    bool m_shuffle = false;
    QList<qint64> m_shuffleOrder;
    int m_shufflePosition = 0;
    std::shared_ptr<RandomSource> m_random;
};

} // namespace korvel

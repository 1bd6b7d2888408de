#pragma once

#include "core/providers/provider.h"
#include "features/downloads/domain/entities/download_entity.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

namespace korvel {

// The play queue: playable downloads (finished audio or video inside their
// save folder) in order, with the current one. Rows seed it; the floating
// players and the picture-in-picture window advance it when an item ends.
class PlaybackQueueNotifier final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)

public:
    enum class RepeatMode { off, all, one };

    // `randomBelow` answers a number in [0, bound); shuffling draws from it.
    explicit PlaybackQueueNotifier(std::function<int(int bound)> randomBelow = {}, QObject* parent = nullptr);

    static bool isPlayable(const DownloadEntity& download);
    void setQueue(const QList<DownloadEntity>& downloads, int startIndex = 0);
    void playNext(const DownloadEntity& download);
    void addToQueue(const DownloadEntity& download);
    void setRepeatMode(RepeatMode mode);
    void setShuffle(bool on);

    // The next item, which becomes the current one: the same item again when
    // repeating one, a not yet played item in shuffle order, the first again
    // after the last when repeating all; none at the end.
    std::optional<DownloadEntity> next();
    // The item before, which becomes the current one: the same item again
    // when repeating one, the one played before it in shuffle order, the last
    // after the first when repeating all; none at the start.
    std::optional<DownloadEntity> previous();
    bool hasNext() const;
    bool hasPrevious() const;
    bool shuffleEnabled() const { return m_shuffle; }
    RepeatMode repeatMode() const { return m_repeat; }
    // Off, all, one, off again; answers the new mode.
    RepeatMode cycleRepeatMode();
    bool toggleShuffle();
    // Puts the current item back after an advance that could not be played.
    void restoreCurrentIndex(int index);

    const QList<DownloadEntity>& items() const { return m_items; }
    QList<qint64> downloadIds() const;
    int count() const { return int(m_items.size()); }
    int currentIndex() const { return m_current; }
    std::optional<qint64> currentDownloadId() const;

Q_SIGNALS:
    void changed();

private:
    int indexOf(qint64 id) const;
    // The current item's index when repeating one, else -1.
    int repeatedIndex() const;
    // Makes the item at `target` current; none for -1.
    std::optional<DownloadEntity> moveTo(int target);
    void reshuffle();

    QList<DownloadEntity> m_items;
    int m_current = -1;
    RepeatMode m_repeat = RepeatMode::off;
    bool m_shuffle = false;
    // The ids still to play in this shuffled pass, and those it played, last at the end.
    QList<qint64> m_shuffleLeft;
    QList<qint64> m_shufflePlayed;
    std::function<int(int)> m_randomBelow;
};

extern const Provider<PlaybackQueueNotifier> playbackQueueProvider;

} // namespace korvel

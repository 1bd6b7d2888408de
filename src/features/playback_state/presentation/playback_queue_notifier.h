#pragma once

#include "core/providers/provider.h"
#include "features/playback_state/domain/playback_queue_service.h"

#include <QList>
#include <QObject>
#include <memory>
#include <optional>

namespace korvel {

// What the screens see of the play queue after each operation.
struct PlaybackQueueState {
    QList<DownloadEntity> items;
    int currentIndex = -1;
    QueueRepeatMode repeatMode = QueueRepeatMode::off;
    bool shuffleEnabled = false;
    bool hasNext = false;
    bool hasPrevious = false;

    bool isNotEmpty() const { return !items.isEmpty(); }
};

// The one play queue of the process: rows seed it, the players step through
// it, and every operation publishes a fresh state (changed), even one that
// changed nothing.
class PlaybackQueueNotifier final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)

public:
    explicit PlaybackQueueNotifier(std::shared_ptr<PlaybackQueueService> service = std::make_shared<PlaybackQueueService>(),
                                   QObject* parent = nullptr);

    // What a list offers to play; the queue itself also skips missing files.
    static bool isPlayable(const DownloadEntity& download) { return isPlayableQueueCandidate(download); }

    void setQueue(const QList<DownloadEntity>& downloads, int startIndex = 0);
    std::optional<DownloadEntity> next();
    std::optional<DownloadEntity> previous();
    std::optional<DownloadEntity> jumpTo(int index);
    // Puts the current item back after an advance that could not be played.
    void restoreCurrentIndex(int index);
    void addToQueue(const DownloadEntity& download);
    void playNext(const DownloadEntity& download);
    QueueRepeatMode cycleRepeatMode();
    bool toggleShuffle();

    PlaybackQueueState state() const;
    bool hasNext() const { return m_service->hasNext(); }
    bool hasPrevious() const { return m_service->hasPrevious(); }
    bool shuffleEnabled() const { return m_service->shuffleEnabled(); }
    QueueRepeatMode repeatMode() const { return m_service->repeatMode(); }
    const QList<DownloadEntity>& items() const { return m_service->items(); }
    QList<qint64> downloadIds() const;
    int count() const { return int(m_service->items().size()); }
    int currentIndex() const { return m_service->currentIndex(); }
    std::optional<qint64> currentDownloadId() const;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<PlaybackQueueService> m_service;
};

extern const Provider<PlaybackQueueService> playbackQueueServiceProvider;
extern const Provider<PlaybackQueueNotifier> playbackQueueProvider;

} // namespace korvel

/*
 * Puts Qt change signals around a shared queue service. Each operation forwards to the service
 * first and emits changed afterwards, so listeners that read back see the new queue. The notifier
 * holds no queue data itself: its getters and state() read the service at the time of the call.
 */
#include "features/playback_state/presentation/playback_queue_notifier.h"

#include "core/providers/provider_container.h"

namespace korvel {

PlaybackQueueNotifier::PlaybackQueueNotifier(std::shared_ptr<PlaybackQueueService> service, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
{
}

// The snapshot is built by position, so the values must follow the field order of
// PlaybackQueueState.
PlaybackQueueState PlaybackQueueNotifier::state() const
{
    return PlaybackQueueState{m_service->items(),          m_service->currentIndex(), m_service->repeatMode(),
                              m_service->shuffleEnabled(), m_service->hasNext(),      m_service->hasPrevious()};
}

QList<qint64> PlaybackQueueNotifier::downloadIds() const
{
    QList<qint64> ids;
    for (const DownloadEntity& item : m_service->items())
        ids.append(item.id);
    return ids;
}

std::optional<qint64> PlaybackQueueNotifier::currentDownloadId() const
{
    const int current = m_service->currentIndex();
    // An index outside the list, such as the -1 of a state with no current item, must not reach
    // the subscript below.
    if (current < 0 || current >= m_service->items().size())
        return std::nullopt;
    return m_service->items()[current].id;
}

void PlaybackQueueNotifier::setQueue(const QList<DownloadEntity>& downloads, int startIndex)
{
    m_service->setQueue(downloads, startIndex);
    Q_EMIT changed();
}

std::optional<DownloadEntity> PlaybackQueueNotifier::next()
{
    // The item is held by value across the signal, so a listener that changes the queue cannot
    // alter what is returned. An empty result is still announced.
    std::optional<DownloadEntity> item = m_service->next();
    Q_EMIT changed();
    return item;
}

std::optional<DownloadEntity> PlaybackQueueNotifier::previous()
{
    std::optional<DownloadEntity> item = m_service->previous();
    Q_EMIT changed();
    return item;
}

std::optional<DownloadEntity> PlaybackQueueNotifier::jumpTo(int index)
{
    std::optional<DownloadEntity> item = m_service->jumpTo(index);
    Q_EMIT changed();
    return item;
}

// Announced like any step, so views that followed the failed advance return to the restored item.
void PlaybackQueueNotifier::restoreCurrentIndex(int index)
{
    m_service->restoreCurrentIndex(index);
    Q_EMIT changed();
}

void PlaybackQueueNotifier::addToQueue(const DownloadEntity& download)
{
    m_service->addToQueue(download);
    Q_EMIT changed();
}

void PlaybackQueueNotifier::playNext(const DownloadEntity& download)
{
    m_service->playNext(download);
    Q_EMIT changed();
}

QueueRepeatMode PlaybackQueueNotifier::cycleRepeatMode()
{
    // The mode is taken before the signal, so the caller gets the result of its own call even if a
    // listener cycles again.
    const QueueRepeatMode mode = m_service->cycleRepeatMode();
    Q_EMIT changed();
    return mode;
}

bool PlaybackQueueNotifier::toggleShuffle()
{
    const bool enabled = m_service->toggleShuffle();
    Q_EMIT changed();
    return enabled;
}

const Provider<PlaybackQueueService> playbackQueueServiceProvider(
    QStringLiteral("playbackQueueServiceProvider"), [](ProviderRef&) { return std::make_shared<PlaybackQueueService>(); });

// Takes the service from its provider instead of the constructor's default, which would create a
// separate queue.
const Provider<PlaybackQueueNotifier>
    playbackQueueProvider(QStringLiteral("playbackQueueProvider"), [](ProviderRef& ref) {
        return std::make_shared<PlaybackQueueNotifier>(ref.watchShared(playbackQueueServiceProvider));
    });

} // namespace korvel

/*
 * Retries a download and suspends the caller until its status turns to completed or failed, or
 * until the limit runs out. A watch object remembers the starting status and listens to the
 * downloads' state signal before the retry is requested, so no change in between is missed. The
 * coroutine owns the watch in its own frame, and the connection and the timer handle end with it.
 */
#include "features/incidents/wiring/download_retry_wait.h"

#include "core/platform/timer_source.h"
#include "features/downloads/presentation/downloads_notifier.h"

#include <QObject>
#include <qcorosignal.h>

namespace korvel {

namespace {

std::optional<DownloadStatus> statusOf(const DownloadsNotifier& downloads, qint64 id)
{
    for (const DownloadEntity& download : downloads.state().downloads) {
        if (download.id == id)
            return download.status;
    }
    return std::nullopt;
}

// Follows one download's status from the moment it is made and keeps the
// first completed or failed status it sees change to, or none at the limit.
class SettleWatch final : public QObject {
    Q_OBJECT
public:
    SettleWatch(DownloadsNotifier& downloads, qint64 id)
        : m_downloads(downloads)
        , m_id(id)
        , m_last(statusOf(downloads, id))
    {
        connect(&downloads, &StateNotifierBase::stateChanged, this, &SettleWatch::follow);
    }

    void limitTo(TimerSource& timers, std::chrono::seconds limit)
    {
        m_limit = timers.singleShot(limit, [this] { finish(std::nullopt); });
    }

    bool done() const { return m_done; }
    std::optional<bool> outcome() const { return m_outcome; }

Q_SIGNALS:
    void settled();

private:
    void follow()
    {
        const std::optional<DownloadStatus> now = statusOf(m_downloads, m_id);
        // The signal also fires for other downloads. Starting from failed, such a signal still
        // reads failed and is skipped; failed, a running status, then failed again gives false.
        if (now == m_last)
            return;
        m_last = now;
        if (now == DownloadStatus::completed)
            finish(true);
        else if (now == DownloadStatus::failed)
            finish(false);
    }

    void finish(std::optional<bool> outcome)
    {
        // A status change and the timer can both get here; the first one decides, and settled() is
        // emitted once.
        if (m_done)
            return;
        m_done = true;
        m_outcome = outcome;
        disconnect(&m_downloads, nullptr, this, nullptr);
        Q_EMIT settled();
    }

    DownloadsNotifier& m_downloads;
    qint64 m_id;
    std::optional<DownloadStatus> m_last;
    std::unique_ptr<TimerSource::Handle> m_limit;
    bool m_done = false;
    std::optional<bool> m_outcome;
};

} // namespace

QCoro::Task<std::optional<bool>> retryAndWait(std::shared_ptr<DownloadsNotifier> downloads,
                                              std::shared_ptr<TimerSource> timers, qint64 id,
                                              std::chrono::seconds limit)
{
    auto watch = std::make_unique<SettleWatch>(*downloads, id);
    downloads->noteRetrySource(id, RetrySource::fixNotification);
    auto accepting = downloads->retryDownloadAccepted(id);
    const bool accepted = co_await std::move(accepting);
    if (!accepted)
        co_return std::nullopt;
    // The download can settle while the acceptance is still awaited. settled() has then already
    // been emitted, and waiting for it would never resume.
    if (!watch->done()) {
        watch->limitTo(*timers, limit);
        co_await qCoro(watch.get(), &SettleWatch::settled);
    }
    co_return watch->outcome();
}

} // namespace korvel

#include "download_retry_wait.moc"

/*
 * Adapts the shared downloads notifier to the command interface the list talks to. The overrides
 * pass their arguments to the notifier and return its answer, so this class adds no queueing,
 * checking or state of its own. Three of them do more than forward: a missing file's redownload
 * becomes a retry, a bulk delete is reduced to its accepted ids, and the ids of orphaned downloads
 * are turned into a set first.
 */
#pragma once

#include "features/download_list/presentation/download_command_target.h"

#include <memory>

namespace korvel {

// The list's commands answered by the downloads notifier itself.
class NotifierCommandTarget final : public DownloadCommandTarget {
public:
    explicit NotifierCommandTarget(std::shared_ptr<DownloadsNotifier> downloads) : m_downloads(std::move(downloads)) {}

    // No copy of the state is kept here; each call asks the notifier again.
    const DownloadsState& state() const override { return m_downloads->state(); }
    // A plain function, not a coroutine: the notifier's own task goes back to the caller, and
    // nothing of this object is read after the call returns. The other one-line task forwards work
    // the same way.
    QCoro::Task<bool> pauseDownload(qint64 id) override { return m_downloads->pauseDownload(id); }
    QCoro::Task<bool> resumeDownload(qint64 id) override { return m_downloads->resumeDownload(id); }
    bool withdrawWaitingResume(qint64 id) override { return m_downloads->withdrawWaitingResume(id); }
    QCoro::Task<bool> cancelDownload(qint64 id) override { return m_downloads->cancelDownload(id); }
    QCoro::Task<bool> retryDownloadAccepted(qint64 id) override { return m_downloads->retryDownloadAccepted(id); }
    void noteRetrySource(qint64 id, RetrySource source, std::optional<QString> adviceId) override
    {
        m_downloads->noteRetrySource(id, source, std::move(adviceId));
    }
    QCoro::Task<bool> restartStalledDownload(qint64 id) override { return m_downloads->restartStalledDownload(id); }
    // Answers just as `retryDownloadAccepted` does for the same id.
    QCoro::Task<bool> redownloadMissingFileAccepted(qint64 id) override;
    QCoro::Task<StartNowOutcome> startNow(qint64 id) override { return m_downloads->startNow(id); }
    QCoro::Task<bool> stopAndSaveDownload(qint64 id) override { return m_downloads->stopAndSaveDownload(id); }
    QCoro::Task<QSet<qint64>> bulkPauseAcceptedIds(QList<qint64> ids) override
    {
        return m_downloads->bulkPauseAcceptedIds(std::move(ids));
    }
    QCoro::Task<QSet<qint64>> bulkResumeAcceptedIds(QList<qint64> ids) override
    {
        return m_downloads->bulkResumeAcceptedIds(std::move(ids));
    }
    QCoro::Task<QSet<qint64>> bulkRetryAcceptedIds(QList<qint64> ids) override
    {
        return m_downloads->bulkRetryAcceptedIds(std::move(ids));
    }
    // A coroutine, unlike the other bulk commands: it has to await the notifier's wider outcome
    // before it can pick the accepted ids out of it.
    QCoro::Task<QSet<qint64>> bulkDeleteAcceptedIds(QList<qint64> ids, bool deleteFiles) override;
    QCoro::Task<bool> deleteDownload(qint64 id, bool deleteFile) override
    {
        return m_downloads->deleteDownload(id, deleteFile);
    }
    QCoro::Task<int> deleteOrphanedDownloads(QList<qint64> ids) override
    {
        // The set drops duplicates and the order of the list: 4, 4, 7 reaches the notifier as two
        // ids.
        return m_downloads->deleteOrphanedDownloads(QSet<qint64>(ids.cbegin(), ids.cend()));
    }
    void revalidateFile(qint64 id, QString savePath, QString filename) override
    {
        m_downloads->revalidateFile(id, savePath, filename);
    }
    QCoro::Task<Result<std::monostate>> saveUserNote(qint64 id, QString note) override
    {
        return m_downloads->saveUserNote(id, std::move(note));
    }
    QCoro::Task<> scheduleFor(qint64 id, Instant time, RecurrenceRule rule) override
    {
        return m_downloads->scheduleFor(id, time, std::move(rule));
    }
    QCoro::Task<bool> setPriority(qint64 id, DownloadPriority priority) override
    {
        return m_downloads->setPriority(id, priority);
    }
    void endPlaylistSession(const QString& sessionId) override { m_downloads->endPlaylistSession(sessionId); }

private:
    // Shared ownership keeps the notifier alive for as long as this target exists.
    std::shared_ptr<DownloadsNotifier> m_downloads;
};

} // namespace korvel

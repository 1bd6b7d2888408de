#pragma once

#include "core/utils/async/lifetime.h"
#include "features/download_runtime/data/thumbnails/thumbnail_frame_grab.h"
#include "features/download_runtime/data/thumbnails/thumbnail_remote_copy.h"
#include "features/download_model/domain/entities/download_records.h"

#include <QCoroTask>
#include <QSet>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkProxyFactory;

namespace korvel {

class Latch;

// App-private thumbnails of finished downloads: a copy of the remote
// thumbnail, else one frame of the file. Jobs run one at a time in the order
// they were asked for; deleting a download's thumbnails while its job runs
// makes the job throw its result away. A whole list of downloads asked for
// is kept as it came and sorted into a queue of shared records a slice a
// turn of the loop; a batch of the queue a turn is looked at on a worker,
// and only the rows that have something to make a thumbnail from, or a
// recorded one to forget, get a job. A history of a million rows holds a
// pointer a row until its turn, not a job, and never holds the loop for
// more than one slice or one job's step.
class DownloadThumbnailService final : public std::enable_shared_from_this<DownloadThumbnailService> {
public:
    struct Dependencies {
        std::function<QString()> folder;
        std::function<std::optional<QString>()> ffmpegPath;
        std::function<QCoro::Task<>(qint64 id, std::optional<QString> path)> writePath;
        ThumbnailSourcePolicy sourcePolicy;
        // The proxies of the fetches: the user's, as for every other request
        // (none given: direct, in tests only).
        std::function<QNetworkProxyFactory*()> proxyFactory;
        RuntimeLog log;
        std::chrono::milliseconds ffmpegTimeLimit{25'000};
    };

    explicit DownloadThumbnailService(Dependencies dependencies);
    ~DownloadThumbnailService();

    // Completes when the download's job has ended; at once when the download
    // gets no thumbnail or a job for it is already pending.
    QCoro::Task<> ensureThumbnail(DownloadEntity download);
    // Queues the downloads that get a thumbnail and are neither queued nor
    // pending; completes once the queue is worked off, or at once when it
    // was being worked already.
    QCoro::Task<> ensureThumbnails(DownloadRecords downloads);
    QCoro::Task<> deleteThumbnail(qint64 id, std::optional<QString> recordedPath);
    // Closes the HTTP client's connections; later jobs make no remote copies.
    void dispose();

    static bool accepts(const DownloadEntity& download);

private:
    QCoro::Task<> runJob(DownloadEntity download, std::shared_ptr<Latch> previous, std::shared_ptr<Latch> done);
    QCoro::Task<> makeThumbnail(DownloadEntity download);
    QString ensureFolder();
    // Sorts the next slice of the lists asked for into the queue.
    void takeAsked();
    // The next rows of the queue to look at.
    std::vector<DownloadRecord> takeBatch();

    static constexpr qsizetype rowsPerTurn = 4096;

    Dependencies m_deps;
    std::optional<QString> m_folder;
    std::unique_ptr<QNetworkAccessManager> m_client;
    QSet<qint64> m_pending;
    // Lists asked for, and the place in the first one of the next row to sort.
    std::deque<DownloadRecords> m_asked;
    qsizetype m_askedAt = 0;
    std::deque<DownloadRecord> m_queue;
    QSet<qint64> m_queued;
    bool m_draining = false;
    QSet<qint64> m_cancelled;
    std::shared_ptr<Latch> m_tail;
    // Ends at dispose().
    LifetimeScope m_scope;
};

} // namespace korvel

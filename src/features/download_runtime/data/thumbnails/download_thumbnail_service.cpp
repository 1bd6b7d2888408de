/*
 * Makes thumbnails for completed downloads and hands their paths to writePath. Jobs form a chain
 * of latches: each waits for the latch of the job before it and opens its own when it ends. Single
 * requests join the chain directly, while lists pass through m_asked and m_queue to one draining
 * loop, which feeds the rows needing work into the same chain one by one. The id sets stop a
 * download from being queued or pending twice and let a deletion cancel a pending job. They have
 * no lock, so the worker is given a batch of records and touches no member.
 */
#include "features/download_runtime/data/thumbnails/download_thumbnail_service.h"

#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/files/worker.h"
#include "core/utils/process/latch.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QUrl>
#include <algorithm>
#include <qcorotimer.h>
#include <stdexcept>

namespace korvel {

namespace {
const QString kTikTokPost = QStringLiteral("tiktok_post");

bool isTikTokImage(const DownloadEntity& d) {
    return d.sourceKind == kTikTokPost && FileUtils::isImageFile(d.filename);
}

// A path that is absent, empty or only white space counts as no record.
std::optional<QString> recorded(const DownloadEntity& d) {
    const QString path = d.localThumbnailPath.value_or(QString()).trimmed();
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

// Whether a job could make or forget anything for the download: a recorded
// file that exists needs nothing, and without a link or its media file there
// is nothing to make a thumbnail from. Reads the disk.
bool needsJob(const DownloadEntity& d) {
    const auto kept = recorded(d);
    if (kept && QFileInfo::exists(*kept)) {
        return false;
    }
    if (!d.thumbnail.value_or(QString()).trimmed().isEmpty()) {
        return true;
    }
    // A recorded path whose file is gone still calls for a job, since makeThumbnail clears the
    // stale record when nothing new can be made.
    return kept || QFileInfo::exists(QDir(d.savePath).filePath(d.filename));
}

std::vector<DownloadRecord> needingJobs(std::vector<DownloadRecord> batch) {
    std::erase_if(batch, [](const DownloadRecord& record) { return !needsJob(*record); });
    return batch;
}

// The hosts the download itself came from; its thumbnail may live there whatever their addresses.
QStringList ownHostsOf(const DownloadEntity& d) {
    QStringList hosts;
    for (const QString& url : {d.url, d.sourceUrl}) {
        const QString host = QUrl(url.trimmed()).host();
        if (!host.isEmpty()) {
            hosts << host;
        }
    }
    return hosts;
}
} // namespace

DownloadThumbnailService::DownloadThumbnailService(Dependencies dependencies)
    : m_deps(std::move(dependencies))
    , m_client(std::make_unique<QNetworkAccessManager>())
    , m_tail(std::make_shared<Latch>()) {
    // The first job waits on this latch as if another job had come before it; left closed, it
    // would hold up the whole chain.
    m_tail->open();
    if (m_deps.proxyFactory) {
        m_client->setProxyFactory(m_deps.proxyFactory());
    }
}

DownloadThumbnailService::~DownloadThumbnailService() = default;

bool DownloadThumbnailService::accepts(const DownloadEntity& d) {
    // An image gets a thumbnail only when it belongs to a TikTok post.
    return d.status == DownloadStatus::completed && (FileUtils::isVideoFile(d.filename) || isTikTokImage(d));
}

QCoro::Task<> DownloadThumbnailService::ensureThumbnail(DownloadEntity download) {
    if (!accepts(download) || m_pending.contains(download.id)) {
        co_return;
    }
    // The id is marked and the tail replaced before the first suspension, so a second request
    // cannot slip in between and chain onto the same latch.
    m_pending.insert(download.id);
    auto previous = m_tail;
    auto done = std::make_shared<Latch>();
    m_tail = done;
    detach(runJob(std::move(download), previous, done), nullptr);
    co_await done->wait();
}

QCoro::Task<> DownloadThumbnailService::ensureThumbnails(DownloadRecords downloads) {
    // Needs the service to be owned by a shared_ptr; this copy keeps the members alive across each
    // wait.
    auto self = shared_from_this();
    const Lifetime life(m_scope);
    if (!downloads.isEmpty())
        m_asked.push_back(std::move(downloads));
    // One call drains at a time. A later call leaves its list in m_asked, where the running loop
    // picks it up.
    if (m_draining)
        co_return;
    m_draining = true;
    // A slice sorted and a batch looked at a turn of the loop, so a long
    // queue leaves the loop free between them; the batch's read on a worker
    // is such a turn.
    bool turnTaken = false;
    while ((!m_asked.empty() || !m_queue.empty()) && life) {
        if (!turnTaken) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!life)
                break;
        }
        takeAsked();
        std::vector<DownloadRecord> batch = takeBatch();
        // With an empty batch no worker is awaited, so the next round must sleep to give the loop
        // its turn. This happens when a whole slice is refused.
        turnTaken = !batch.empty();
        if (batch.empty())
            continue;
        // The disk is read with the other scans of the whole history, below
        // the GUI thread: most rows of a long history need no job.
        std::vector<qint64> looked;
        // The batch is moved to the worker, so its ids are noted first to tell afterwards which
        // rows were dropped.
        looked.reserve(batch.size());
        for (const DownloadRecord& record : batch)
            looked.push_back(record->id);
        auto sorting =
            runInBackgroundScan([batch = std::move(batch)]() mutable { return needingJobs(std::move(batch)); });
        const std::vector<DownloadRecord> needed = co_await std::move(sorting);
        if (!life)
            break;
        // The rows that need nothing stop counting as queued; the others, in
        // the same order, when their job begins.
        size_t kept = 0;
        // The worker keeps the order, so one index walks both lists: with 4, 7, 9 looked at and 7
        // needed, 4 and 9 leave m_queued and 7 stays.
        for (const qint64 id : looked) {
            if (kept < needed.size() && needed[kept]->id == id)
                ++kept;
            else
                m_queued.remove(id);
        }
        for (const DownloadRecord& next : needed) {
            if (!life)
                break;
            // The id passes from m_queued to m_pending without a suspension between them, because
            // the called task starts running at once and marks it.
            m_queued.remove(next->id);
            co_await ensureThumbnail(*next);
        }
    }
    m_draining = false;
}

std::vector<DownloadRecord> DownloadThumbnailService::takeBatch() {
    std::vector<DownloadRecord> batch;
    batch.reserve(size_t(std::min<qsizetype>(qsizetype(m_queue.size()), rowsPerTurn)));
    while (!m_queue.empty() && qsizetype(batch.size()) < rowsPerTurn) {
        batch.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    return batch;
}

void DownloadThumbnailService::takeAsked() {
    qsizetype budget = rowsPerTurn;
    while (budget > 0 && !m_asked.empty()) {
        const DownloadRecords& downloads = m_asked.front();
        // The budget counts rows looked at, not rows queued, and can span lists: with lists of
        // 1000 and 10000 rows, the first call ends at place 3096 of the second.
        const qsizetype end = std::min(downloads.size(), m_askedAt + budget);
        budget -= end - m_askedAt;
        // Rows it would refuse are never queued.
        for (; m_askedAt < end; ++m_askedAt) {
            const DownloadEntity& download = downloads[m_askedAt];
            if (accepts(download) && !m_pending.contains(download.id) && !m_queued.contains(download.id)) {
                m_queued.insert(download.id);
                m_queue.push_back(downloads.record(m_askedAt));
            }
        }
        if (m_askedAt == downloads.size()) {
            m_asked.pop_front();
            m_askedAt = 0;
        }
    }
}

QCoro::Task<> DownloadThumbnailService::runJob(DownloadEntity download, std::shared_ptr<Latch> previous,
                                               std::shared_ptr<Latch> done) {
    // The job is detached, so it must itself keep the service alive while it waits its turn.
    auto self = shared_from_this();
    co_await previous->wait();
    const qint64 id = download.id;
    // A failure is caught here so that the lines below still run; otherwise the id would stay
    // pending and the next job would wait forever.
    const Caught<void> made = co_await caught(makeThumbnail(std::move(download)));
    if (made.isFailure() && m_deps.log) {
        m_deps.log(LogLevel::debug,
                   QStringLiteral("[DownloadThumbnail] failed for #%1: ").arg(id) + errorText(made.exceptionOrNull()));
    }
    // Both marks go before the latch opens, so a waiter that asks for this download again is
    // neither refused as pending nor hit by the old cancellation.
    m_pending.remove(id);
    m_cancelled.remove(id);
    done->open();
}

QString DownloadThumbnailService::ensureFolder() {
    // The folder is asked for once; it is made again only when it went away.
    if (!m_folder) {
        m_folder = m_deps.folder();
    }
    // The exception ends a thumbnail job as a logged failure, but from deleteThumbnail it reaches
    // whoever awaits that task.
    if (!QFileInfo(*m_folder).isDir() && !QDir().mkpath(*m_folder)) {
        throw std::runtime_error("the thumbnail folder could not be created");
    }
    return *m_folder;
}

// Tries the sources in turn until one gives a file. A TikTok image is read from disk first and
// then fetched; a video's thumbnail is fetched first and then taken from its frames.
QCoro::Task<> DownloadThumbnailService::makeThumbnail(DownloadEntity d) {
    auto self = shared_from_this();
    const Lifetime life(m_scope);
    const qint64 id = d.id;
    // Catches a deletion that came while the job waited its turn.
    if (m_cancelled.contains(id)) {
        co_return;
    }
    const auto kept = recorded(d);
    // Lists were filtered by needsJob, but a direct request has its recorded file checked only
    // here.
    if (kept && QFileInfo::exists(*kept)) {
        co_return;
    }
    const QString folder = ensureFolder();
    const QString media = QDir(d.savePath).filePath(d.filename);
    const bool tiktokImage = isTikTokImage(d);
    const ThumbnailFrameGrab frames{m_deps.ffmpegPath, m_deps.log, m_deps.ffmpegTimeLimit};
    std::optional<QString> made;
    if (tiktokImage && QFileInfo::exists(media)) {
        QList<std::optional<QString>> unseeked;
        // One empty entry makes grab run ffmpeg once without seeking; an empty list would run
        // nothing.
        unseeked << std::nullopt;
        auto grabbing = frames.grab(id, media, folder, unseeked);
        made = co_await std::move(grabbing);
    }
    // A disposed service fetches nothing more; the frames on disk are still read.
    if (!made && life) {
        const ThumbnailRemoteCopy remote{m_client.get(), m_deps.sourcePolicy, m_deps.log};
        auto copying = remote.copy(id, d.thumbnail.value_or(QString()), ownHostsOf(d), folder);
        made = co_await std::move(copying);
    }
    if (!m_cancelled.contains(id) && !made && !tiktokImage && QFileInfo::exists(media)) {
        QList<std::optional<QString>> seeks;
        // One second in is tried first; a clip too short for that falls back to its first frame.
        seeks << QStringLiteral("1") << QStringLiteral("0");
        auto grabbing = frames.grab(id, media, folder, seeks);
        made = co_await std::move(grabbing);
    }
    // The deletion may have swept the folder before this job wrote its file, so the job removes
    // the file itself and leaves the record alone.
    if (m_cancelled.contains(id)) {
        if (made) {
            QFile::remove(*made);
        }
        co_return;
    }
    if (made) {
        auto writing = m_deps.writePath(id, *made);
        co_await std::move(writing);
        if (m_deps.log) {
            m_deps.log(LogLevel::debug,
                       QStringLiteral("[DownloadThumbnail] persisted app-private thumbnail for #%1").arg(id));
        }
    } else if (kept) {
        // The recorded file is gone and nothing replaced it, so the record is cleared. Without an
        // earlier record there is nothing to clear.
        auto clearing = m_deps.writePath(id, std::nullopt);
        co_await std::move(clearing);
    }
}

QCoro::Task<> DownloadThumbnailService::deleteThumbnail(qint64 id, std::optional<QString> recordedPath) {
    // Only a pending job takes the mark off again; on an idle download it would linger and cancel
    // the next job.
    if (m_pending.contains(id)) {
        m_cancelled.insert(id);
    }
    QStringList doomed;
    const QDir folder(ensureFolder());
    // Only a file of the thumbnail folder is ever deleted, whatever the row recorded.
    const QFileInfo path(recordedPath.value_or(QString()).trimmed());
    // The file must lie directly in the folder and not be a link. Both paths are cleaned so that
    // different spellings of one folder match.
    if (!path.filePath().isEmpty() && !path.isSymLink() &&
        QDir::cleanPath(path.absolutePath()) == QDir::cleanPath(folder.absolutePath())) {
        doomed << path.absoluteFilePath();
    }
    // The dot closes the number, so id 12 takes 12.jpg and 12.part.jpg but not 123.jpg.
    const QString prefix = QString::number(id) + QLatin1Char('.');
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (entry.fileName().startsWith(prefix)) {
            doomed << entry.absoluteFilePath();
        }
    }
    // The recorded file can be listed twice, by its record and by its prefix; the second time it
    // no longer exists and is passed over without a log line.
    for (const QString& file : doomed) {
        QFile target(file);
        if (target.exists() && !target.remove() && m_deps.log) {
            m_deps.log(LogLevel::debug, QStringLiteral("[DownloadThumbnail] cleanup failed for #%1: ").arg(id) +
                                            target.errorString());
        }
    }
    co_return;
}

void DownloadThumbnailService::dispose() {
    // From here the draining loop stops at its next check and jobs that have not yet reached the
    // remote copy skip it.
    m_scope.end();
    m_client->clearConnectionCache();
}

} // namespace korvel

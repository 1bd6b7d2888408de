/*
 * Restores saved jobs into the queue and handles cancelling, retrying, removing and shutting down.
 * Loading publishes the saved rows, settles the jobs an earlier session left active, and opens the
 * latch that removal waits for. Cancelling waits for a running worker to stop before the status
 * changes and the output is deleted. Retry and removal share the set of busy ids, so the two never
 * work on one job at once, and where file deletion was requested a row goes only after the file is
 * confirmed gone. Loading, cancelling and retrying end in processQueue when they succeed, so that
 * waiting jobs can start.
 */
#include "features/conversion/data/conversion_queue_notifier.h"

#include "core/database/app_database.h"
#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/platform/timer_source.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/native_file_path.h"
#include "core/utils/process/latch.h"
#include "core/utils/process/process_helper.h"
#include "features/conversion/data/conversion_job_queries.h"
#include "features/conversion/data/conversion_job_rows.h"
#include "features/conversion/data/conversion_repository.h"
#include "features/conversion/domain/conversion_expected_length.h"
#include "features/conversion/domain/conversion_output_naming.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace korvel {

namespace {

// True when `done` opened before the time ran out.
QCoro::Task<bool> waitConversionLatch(std::shared_ptr<Latch> done, std::shared_ptr<TimerSource> timers,
                                      std::chrono::seconds limit) {
    if (done->isOpen())
        co_return true;
    // A second latch joins the two events: whichever of the stop and the timer comes first opens
    // it. The answer is then read from done itself, so a stop that lands together with the timeout
    // still counts.
    const auto either = std::make_shared<Latch>();
    QObject::connect(done.get(), &Latch::opened, either.get(), [either] { either->open(); });
    const auto timer = timers->singleShot(std::chrono::duration_cast<Microseconds>(limit), [either] { either->open(); });
    co_await either->wait();
    co_return done->isOpen();
}

// Opens the latch once the run has stopped.
QCoro::Task<> stopConversionRun(std::shared_ptr<ConversionRun> run, std::shared_ptr<Latch> stopped) {
    co_await run->stop();
    stopped->open();
}

qint64 conversionPiecesSize(const QString& folder) {
    qint64 total = 0;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.size() > 0)
            total += entry.size();
    }
    return total;
}

bool conversionPathInside(const QString& path, const QString& folder) {
    const QString key = outputTargetKey(path);
    const QString folderKey = outputTargetKey(folder);
    return key.startsWith(folderKey + QLatin1Char('/'));
}

} // namespace

// Rows are published before the active ones are settled, since replaceJob changes nothing for an
// id that is not listed yet. The latch is held in a local and opened after success and failure
// alike; otherwise coroutines waiting in loaded() would hang after a database error.
QCoro::Task<> ConversionQueueNotifier::loadFromDatabase() {
    const Lifetime life(this);
    const auto loadedLatch = m_loaded;
    std::optional<QString> failure;
    try {
        const std::shared_ptr<AppDatabase> database = m_services.database;
        const auto read = [](DatabaseSession& session) { return ConversionJobSql::getAllConversionJobs(session); };
        const std::vector<TableRow> rows = co_await database->run(read);
        if (life) {
            QList<ConversionJob> jobs;
            for (const TableRow& row : rows)
                jobs.append(conversionJobFromRow(row));
            std::stable_sort(jobs.begin(), jobs.end(), [](const ConversionJob& a, const ConversionJob& b) {
                return a.createdAt < b.createdAt;
            });
            publish(jobs);
            for (const ConversionJob& job : jobs) {
                // A job still active in the saved rows belongs to a session that ended before
                // recording an outcome. Such jobs are settled one after the other, before the call
                // to processQueue below.
                if (!isActiveConversion(job.status))
                    continue;
                cleanupTempFiles(job.outputPath);
                co_await reconcileInterruptedJob(job);
                if (!life)
                    break;
            }
        }
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    loadedLatch->open();
    if (!life)
        co_return;
    if (failure) {
        appLogger().error(QStringLiteral("[ConversionQueue] Failed to load from DB: ") + *failure);
        co_return;
    }
    processQueue();
}

// Sorts what an interrupted job left behind into three cases. Complete output makes the job
// completed, broken output is deleted and the job fails, and uncertain output is kept while the
// job still fails, because the file may be usable.
QCoro::Task<> ConversionQueueNotifier::reconcileInterruptedJob(ConversionJob job) {
    const Lifetime life(this);
    enum class Output { complete, broken, neither };
    Output output = Output::neither;
    bool outputStillThere = false;
    qint64 size = 0;
    if (!job.config.isSplit()) {
        const QFileInfo file(job.outputPath);
        if (file.isFile() && file.size() > 0) {
            size = file.size();
            const ConversionOutputProbe probe = co_await quickProbeOutput(job.outputPath);
            if (!life)
                co_return;
            // A file cut off by the crash often probes fine: only the length
            // the job was to write shows that it ran to its end.
            const std::optional<double> expected = expectedOutputSeconds(job);
            // This needs a length from the probe, an expected length, and agreement between them.
            // If 60 seconds were expected and the file reports 30, a valid probe still gives
            // neither when playsAsExpected rejects the pair: the file stays and the job is failed.
            const bool whole = probe.seconds && expected && playsAsExpected(*probe.seconds, *expected);
            output = probe.result == ConversionOutputProbeResult::valid     ? (whole ? Output::complete : Output::neither)
                   : probe.result == ConversionOutputProbeResult::invalid ? Output::broken
                                                                          : Output::neither;
        } else if (file.isFile()) {
            output = Output::broken;
        }
        outputStillThere = QFileInfo(job.outputPath).exists();
    } else {
        const QString folder = normalizeSplitOutputPath(job.outputPath);
        if (QFileInfo(folder).isDir()) {
            // Pieces are not probed, so a split job is not recovered as complete here: a folder
            // holding no bytes is broken, one holding some is kept unverified.
            if (conversionPiecesSize(folder) == 0)
                output = Output::broken;
        }
        outputStillThere = QFileInfo(folder).isDir();
    }
    const QDateTime now = nowLocal();
    if (output == Output::complete) {
        const QString id = job.id;
        const auto write = [id, size, now](DatabaseSession& session) {
            ConversionJobSql::updateConversionJobProgress(session, id, toString(ConversionStatus::completed), 1.0, size, {}, {}, now);
        };
        const std::shared_ptr<AppDatabase> database = m_services.database;
        // Saved first, then shown: if the write throws, the list keeps the old status and the
        // exception reaches loadFromDatabase, which logs it.
        co_await database->run(write);
        if (!life)
            co_return;
        replaceJob(job.copyWith({.status = ConversionStatus::completed,
                                 .progress = 1.0,
                                 .outputSize = size,
                                 .completedAt = now,
                                 .clearSpeed = true,
                                 .clearEta = true,
                                 .clearErrorMessage = true}));
        appLogger().info(QStringLiteral("[ConversionQueue] Recovered completed output: ") + job.outputFilename);
        co_return;
    }
    if (output == Output::broken) {
        co_await deleteOutputArtifact(job);
        if (!life)
            co_return;
        outputStillThere = false;
    }
    const QString text = outputStillThere
                             ? QStringLiteral("Interrupted — output was kept because completion could not be verified")
                             : QStringLiteral("Interrupted — app was closed during conversion");
    replaceJob(job.copyWith(
        {.status = ConversionStatus::failed, .progress = 0.0, .errorMessage = text, .completedAt = now}));
    co_await awaitStatus(job.id, ConversionStatus::failed, text);
    appLogger().info(QStringLiteral("[ConversionQueue] Marked interrupted job as failed: ") + job.inputFilename);
}

void ConversionQueueNotifier::onWorkAdmissionChanged() {
    const ProcessWorkAdmissionGate& gate = *m_services.gate;
    if (gate.installLeaseHeld() || gate.quitLeaseHeld() || gate.updateRequired())
        return;
    // The zero timer lets the gate finish emitting its signal before processQueue runs. The call
    // is dropped if this object is destroyed first, and m_mounted covers the time between dispose
    // and destruction.
    QTimer::singleShot(0, this, [this] {
        if (m_mounted)
            processQueue();
    });
}

// Overlapping calls for one job share a latch and so a single runCancel. Callers learn merely that
// the attempt has ended: an exception goes to the detached task, and an unconfirmed stop leaves
// the job uncancelled.
QCoro::Task<> ConversionQueueNotifier::cancelJob(QString jobId) {
    auto pending = m_pendingCancels.value(jobId);
    if (!pending) {
        pending = std::make_shared<Latch>();
        m_pendingCancels.insert(jobId, pending);
        // The lambda captures nothing and takes what it needs as parameters, which are copied into
        // the coroutine frame. Captures would live in the temporary closure, which is destroyed
        // with this statement while the coroutine may still be suspended.
        detach([](ConversionQueueNotifier* notifier, Lifetime life, QString jobId,
                  std::shared_ptr<Latch> done) -> QCoro::Task<> {
            const Caught<void> cancelled = co_await caught(notifier->runCancel(jobId));
            // The entry goes before the latch opens, so a caller resumed by it can start a fresh
            // cancel. Comparing the latch avoids removing an entry that belongs to a later call.
            if (life && notifier->m_pendingCancels.value(jobId) == done)
                notifier->m_pendingCancels.remove(jobId);
            done->open();
            if (cancelled.isFailure())
                std::rethrow_exception(cancelled.exceptionOrNull());
        }(this, Lifetime(this), jobId, pending),
               this);
    }
    co_await pending->wait();
}

// The status stays untouched until the worker is known to have stopped, because a worker still
// writing could recreate or hold the output being deleted. A job with neither a subscription nor a
// one-shot result has nothing to wait for and is cancelled at once.
QCoro::Task<> ConversionQueueNotifier::runCancel(QString jobId) {
    const Lifetime life(this);
    const auto before = findJob(jobId);
    if (!before)
        co_return;
    m_cancelRequested.insert(jobId);
    m_services.repository->cancelConversion(jobId);
    std::shared_ptr<Latch> awaited;
    const Subscription subscription = m_progressSubscriptions.value(jobId);
    const std::shared_ptr<Latch> oneShot = m_oneShotResults.value(jobId);
    if (subscription.run) {
        awaited = std::make_shared<Latch>();
        detach(stopConversionRun(subscription.run, awaited), this);
    } else if (oneShot) {
        awaited = oneShot;
    }
    if (awaited) {
        const bool confirmed = co_await waitConversionLatch(awaited, m_services.timers, kCancelWait);
        if (!life || !m_mounted)
            co_return;
        if (!confirmed) {
            appLogger().error(
                QStringLiteral("[ConversionQueue] Worker exit unconfirmed for job %1; cancel not committed").arg(jobId));
            // After the timeout the cancel is not committed. Should the worker stop later, the
            // whole cancel runs again, provided the same run is still registered; comparing the
            // serial or the latch keeps a late signal from cancelling a newer run of the job.
            connect(awaited.get(), &Latch::opened, this, [this, jobId, subscription, oneShot] {
                if (!m_mounted)
                    return;
                const bool same = subscription.run
                                      ? m_progressSubscriptions.value(jobId).serial == subscription.serial
                                      : m_oneShotResults.value(jobId) == oneShot;
                if (same)
                    detach(cancelJob(jobId), this);
            });
            co_return;
        }
        // Another run may have been registered under this id during the wait, so the entry is
        // removed only if it is the one that was stopped.
        if (subscription.run && m_progressSubscriptions.value(jobId).serial == subscription.serial)
            m_progressSubscriptions.remove(jobId);
        if (oneShot && m_oneShotResults.value(jobId) == oneShot)
            m_oneShotResults.remove(jobId);
    }
    const auto job = findJob(jobId);
    if (!job)
        co_return;
    replaceJob(job->copyWith({.status = ConversionStatus::cancelled}));
    m_cancelRequested.remove(jobId);
    co_await awaitStatus(jobId, ConversionStatus::cancelled);
    if (!life)
        co_return;
    co_await deleteOutputArtifact(*job);
    if (!life)
        co_return;
    appLogger().info(QStringLiteral("[ConversionQueue] Cancelled job ") + jobId);
    processQueue();
}

// The lease lives in this coroutine's frame, so it is held across the awaits of the whole retry.
QCoro::Task<> ConversionQueueNotifier::retryJob(QString jobId) {
    const AdmissionLease lease = m_services.gate->tryAcquireWork();
    if (!lease)
        std::rethrow_exception(detail::admissionClosed());
    co_await retryAdmitted(std::move(jobId));
}

// A second request for a busy job returns quietly. The outcome is caught first so that the id
// leaves the busy set on failure too; otherwise the job could not be retried or removed again.
QCoro::Task<> ConversionQueueNotifier::retryAdmitted(QString jobId) {
    const Lifetime life(this);
    if (m_busyJobIds.contains(jobId))
        co_return;
    m_busyJobIds.insert(jobId);
    auto retrying = requeueForRetry(jobId);
    const Caught<void> retried = co_await caught(std::move(retrying));
    if (life)
        m_busyJobIds.remove(jobId);
    if (retried.isFailure())
        std::rethrow_exception(retried.exceptionOrNull());
}

// Jobs that are neither failed nor cancelled are ignored. The old output is deleted before the job
// becomes queued, so a new run does not start while leftovers are being removed. If the input is
// gone, the output is left alone and the job fails with a message key.
QCoro::Task<> ConversionQueueNotifier::requeueForRetry(QString jobId) {
    const Lifetime life(this);
    const auto job = findJob(jobId);
    if (job && (job->status == ConversionStatus::failed || job->status == ConversionStatus::cancelled)) {
        if (native_file_path::regularFileSize(job->inputPath)) {
            co_await deleteOutputArtifact(*job);
            if (life) {
                appLogger().debug(QStringLiteral("[ConversionQueue] Cleaned partial output before retry: ")
                                  + job->outputPath);
                if (const auto current = findJob(jobId)) {
                    replaceJob(current->copyWith({.status = ConversionStatus::queued,
                                                  .progress = 0.0,
                                                  .clearSpeed = true,
                                                  .clearEta = true,
                                                  .clearErrorMessage = true,
                                                  .clearStartedAt = true,
                                                  .clearCompletedAt = true}));
                }
                co_await awaitStatus(jobId, ConversionStatus::queued);
                if (life)
                    processQueue();
            }
        } else {
            appLogger().warning(QStringLiteral("[ConversionQueue] Retry refused — input missing: ") + job->inputPath);
            const QString key = QStringLiteral("converter.errors.inputMissing");
            replaceJob(job->copyWith(
                {.status = ConversionStatus::failed, .errorMessage = key, .clearSpeed = true, .clearEta = true}));
            co_await awaitStatus(jobId, ConversionStatus::failed, key);
        }
    }
}

QCoro::Task<bool> ConversionQueueNotifier::removeJob(QString jobId) { return removeHistoryJob(std::move(jobId), false); }

QCoro::Task<bool> ConversionQueueNotifier::deleteJobFile(QString jobId) {
    return removeHistoryJob(std::move(jobId), true);
}

QCoro::Task<QSet<QString>> ConversionQueueNotifier::removeJobs(QSet<QString> jobIds) {
    return removeHistoryJobs(std::move(jobIds), false);
}

QCoro::Task<QSet<QString>> ConversionQueueNotifier::deleteJobsFiles(QSet<QString> jobIds) {
    return removeHistoryJobs(std::move(jobIds), true);
}

// One job after the other, so no two removals race for the same files.
QCoro::Task<QSet<QString>> ConversionQueueNotifier::removeHistoryJobs(QSet<QString> jobIds, bool deleteOutput) {
    const Lifetime life(this);
    QSet<QString> removed;
    for (const QString& id : jobIds) {
        if (!life)
            break;
        auto awaiting = removeHistoryJob(id, deleteOutput);
        if (co_await std::move(awaiting))
            removed.insert(id);
    }
    co_return removed;
}

// Returns true only when the entry has left both the database and the list. A busy, unfinished or
// still subscribed job is refused, and exceptions are logged and reported as false, so
// removeHistoryJobs can carry on with the next id.
QCoro::Task<bool> ConversionQueueNotifier::removeHistoryJob(QString jobId, bool deleteOutput) {
    const Lifetime life(this);
    if (m_busyJobIds.contains(jobId))
        co_return false;
    m_busyJobIds.insert(jobId);
    bool removed = false;
    std::optional<QString> failure;
    try {
        co_await loaded();
        if (!life)
            co_return removed;
        const auto job = findJob(jobId);
        if (job && isFinishedConversion(job->status) && !m_progressSubscriptions.contains(jobId)) {
            bool outputGone = true;
            // Files go before the row: if deletion fails, the entry stays and the user can try
            // again. The reverse order could leave a file with no entry pointing to it.
            if (deleteOutput)
                outputGone = co_await deleteHistoryOutput(*job);
            if (life && outputGone) {
                const std::shared_ptr<AppDatabase> database = m_services.database;
                const auto remove = [jobId](DatabaseSession& session) { ConversionJobSql::deleteConversionJob(session, jobId); };
                co_await database->run(remove);
                if (life) {
                    QList<ConversionJob> jobs = state().jobs;
                    jobs.removeIf([&jobId](const ConversionJob& entry) { return entry.id == jobId; });
                    publish(std::move(jobs));
                    m_services.repository->clearJobLog(jobId);
                    appLogger().debug(QStringLiteral("[ConversionQueue] Removed job ") + jobId);
                    removed = true;
                }
            }
        }
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!life)
        co_return removed;
    m_busyJobIds.remove(jobId);
    if (failure)
        appLogger().warning(QStringLiteral("[ConversionQueue] History removal failed for %1: %2").arg(jobId, *failure));
    co_return removed;
}

// Refuses when the path may hold something that is not this job's to delete: its own input, an
// input within the output folder, or a target claimed by another job or a reservation. Success is
// judged by looking at the disk afterwards, not by the result of the delete calls.
QCoro::Task<bool> ConversionQueueNotifier::deleteHistoryOutput(ConversionJob job) {
    const QString outputKey = outputTargetKey(job.outputPath);
    if (outputKey == outputTargetKey(job.inputPath) || conversionPathInside(job.inputPath, job.outputPath)
        || isOutputTargetClaimedByAnotherJob(job.outputPath, job.id))
        co_return false;
    const QFileInfo output(job.outputPath);
    if (!output.exists() && !output.isSymLink())
        co_return isHistoryOutputAbsent(job.outputPath);
    // With no start time and no completion, nothing shows that this job wrote what lies at the
    // path, so it is left in place.
    if (!job.startedAt && job.status != ConversionStatus::completed)
        co_return false;
    // Links are handled before folders: removing a link drops the link itself, whereas a recursive
    // delete through it would work on the contents it points to.
    if (output.isSymLink() || output.isFile()) {
        QFile::remove(job.outputPath);
        co_return isHistoryOutputAbsent(job.outputPath);
    }
    if (output.isDir() && job.config.isSplit()) {
        for (const ConversionJob& other : state().jobs) {
            if (other.id != job.id
                && (conversionPathInside(other.inputPath, job.outputPath)
                    || conversionPathInside(other.outputPath, job.outputPath)))
                co_return false;
        }
        // Reservations are already stored as keys, so they are compared directly with the folder's
        // key.
        for (const QString& reserved : m_reservedOutputTargets) {
            if (reserved.startsWith(outputKey + QLatin1Char('/')))
                co_return false;
        }
        QDir(job.outputPath).removeRecursively();
        co_return isHistoryOutputAbsent(job.outputPath);
    }
    co_return false;
}

// Lists the parent folder instead of asking for the path, and throws when that folder is missing:
// with a drive unplugged the file would seem absent, and its history entry would be dropped while
// the file still existed.
bool ConversionQueueNotifier::isHistoryOutputAbsent(const QString& path) const {
    const QFileInfo info(path);
    const QDir parent(info.path());
    if (!parent.exists())
        throw PlainException(QStringLiteral("Output folder cannot be listed: ") + info.path());
    const QString key = outputTargetKey(path);
    for (const QFileInfo& entry : parent.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (outputTargetKey(entry.filePath()) == key)
            return false;
    }
    return true;
}

void ConversionQueueNotifier::revealOutputFile(const QString& jobId) {
    const auto job = findJob(jobId);
    if (!job)
        throw PlainException(QStringLiteral("Job not found"));
    detach(ProcessHelper::revealInFileManager(job->outputPath), this);
}

// Repeated calls do nothing, so the destructor may follow an explicit dispose. Job statuses are
// left as they are; rows still active are settled by loadFromDatabase the next time the queue is
// loaded.
void ConversionQueueNotifier::dispose() {
    if (!m_mounted)
        return;
    m_mounted = false;
    disconnect(m_services.gate.get(), nullptr, this, nullptr);
    for (auto it = m_progressSubscriptions.begin(); it != m_progressSubscriptions.end(); ++it) {
        m_services.repository->cancelConversion(it.key());
        // The stop may outlast this object, so it is attached to the gate instead. Nobody waits
        // for the new latch; stopConversionRun just needs one to open.
        if (it->run)
            detach(stopConversionRun(it->run, std::make_shared<Latch>()), m_services.gate.get());
    }
    m_progressSubscriptions.clear();
    m_oneShotResults.clear();
}

} // namespace korvel

/*
 * Carries queued jobs through their run. A job goes from processQueue through the input and FFmpeg
 * checks to startWork, which hands it to the engine or to a one-shot extraction. Engine events
 * return through a sink to onProgress, which publishes the step or passes the job on to
 * verifyAndComplete or onError. A failure stops the run, cleans up its output and calls
 * processQueue again. A job can be cancelled or removed while a coroutine is suspended, so the
 * coroutines hold its id, look it up again after waiting and use Lifetime to notice that the
 * notifier is gone.
 */
#include "features/conversion/data/conversion_queue_notifier.h"

#include "core/database/app_database.h"
#include "core/errors/app_exception.h"
#include "core/errors/conversion_disk_full.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/async/copied.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/native_file_path.h"
#include "core/utils/process/latch.h"
#include "features/conversion/data/conversion_job_queries.h"
#include "features/conversion/data/conversion_repository.h"
#include "features/conversion/domain/conversion_failure_text.h"
#include "features/conversion/domain/conversion_output_naming.h"
#include "features/conversion/domain/split_output_names.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <cmath>
#include <numeric>

namespace korvel {

namespace {

// Any one of the three conditions holds back new starts. Jobs already running are not touched by
// this check.
bool conversionGateOpen(const ProcessWorkAdmissionGate& gate) {
    return !gate.installLeaseHeld() && !gate.quitLeaseHeld() && !gate.updateRequired();
}

// The job's tool log as the failure entry shows it.
QString conversionToolLogTail(const QStringList& log) {
    // Blank lines are dropped first, so the limit of 12 counts only lines with text: 30 such lines
    // start at index 18, while 5 give max(0, -7) = 0 and are all kept. The ten spaces in the
    // separator line up with the text after "  ffmpeg: " in the entry onError writes.
    QStringList lines;
    for (const QString& line : log) {
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    if (lines.isEmpty())
        return QStringLiteral("(no output captured)");
    return lines.mid(std::max<qsizetype>(0, lines.size() - 12)).join(QStringLiteral("\n          "));
}

} // namespace

void ConversionQueueNotifier::processQueue() {
    if (!m_mounted || !conversionGateOpen(*m_services.gate))
        return;
    // The state is read afresh on every pass, because startConversion publishes a new status and,
    // when the input is gone, its failure path can enter processQueue again before returning.
    for (;;) {
        if (state().activeCount() >= m_concurrency)
            return;
        const auto next =
            std::find_if(state().jobs.begin(), state().jobs.end(),
                         [](const ConversionJob& job) { return job.status == ConversionStatus::queued; });
        if (next == state().jobs.end())
            return;
        startConversion(*next);
    }
}

void ConversionQueueNotifier::startConversion(const ConversionJob& queued) {
    // Works on its own copy: the argument refers into the published list, which replaceJob changes
    // below. The status check keeps a job from being started twice.
    const auto job = findJob(queued.id);
    if (!job || job->status != ConversionStatus::queued)
        return;
    if (!native_file_path::regularFileSize(job->inputPath)) {
        // The failure path would find the job still queued: make it probing first so the slot is counted.
        replaceJob(job->copyWith({.status = ConversionStatus::probing}));
        detach(onError(job->id, QStringLiteral("Input file no longer exists: ") + job->inputFilename), this);
        return;
    }
    // A retried job may still carry figures, an error and a completion time from its last run, so
    // they are cleared explicitly along with the new status.
    replaceJob(job->copyWith({.status = ConversionStatus::probing,
                              .progress = 0.0,
                              .clearSpeed = true,
                              .clearEta = true,
                              .clearErrorMessage = true,
                              .clearCompletedAt = true}));
    writeStatus(job->id, ConversionStatus::probing);
    detach(verifyBinaryAndStart(job->id), this);
}

// Shares one repair between all jobs that need it: the first caller runs it, later ones wait on
// its latch and read the same result. The members are set before the first suspension so that a
// second caller finds them.
QCoro::Task<bool> ConversionQueueNotifier::repairFfmpeg() {
    const Lifetime life(this);
    if (!m_ffmpegRepair) {
        const auto latch = std::make_shared<Latch>();
        const auto result = std::make_shared<bool>(false);
        m_ffmpegRepair = latch;
        m_ffmpegRepairResult = result;
        try {
            *result = co_await m_services.repairFfmpeg();
        } catch (...) {
            // An exception counts as a failed repair, since the result keeps its initial false.
            appLogger().error(QStringLiteral("[ConversionQueue] FFmpeg repair failed"));
        }
        // Opened before the lifetime check, so waiting callers are released even if the notifier
        // has gone. Clearing the members afterwards lets a later job try a new repair.
        latch->open();
        if (life && m_ffmpegRepair == latch) {
            m_ffmpegRepair.reset();
            m_ffmpegRepairResult.reset();
        }
        co_return copied(*result);
    }
    // Local shared pointers keep the latch and the result alive for this waiter after the first
    // caller has reset the members.
    const auto latch = m_ffmpegRepair;
    const auto result = m_ffmpegRepairResult;
    co_await latch->wait();
    co_return copied(*result);
}

QCoro::Task<> ConversionQueueNotifier::verifyBinaryAndStart(QString jobId) {
    const Lifetime life(this);
    // The callable is copied into the coroutine frame, so that whatever it captured stays alive
    // while a lookup is suspended, even if the notifier is destroyed.
    auto locate = m_services.ffmpegPath;
    std::optional<QString> ffmpeg = co_await locate();
    if (!life)
        co_return;
    if (!ffmpeg || !QFileInfo(*ffmpeg).isFile()) {
        const bool repaired = co_await repairFfmpeg();
        if (!life || !isStillProbing(jobId))
            co_return;
        if (repaired) {
            // The path is looked up again, because a repair may put the binary somewhere else than
            // the first lookup said.
            ffmpeg = co_await locate();
            if (!life)
                co_return;
        }
        // Reached both when the repair failed and when it reported success but there is still no
        // file at the path.
        if (!ffmpeg || !QFileInfo(*ffmpeg).isFile()) {
            co_await onError(jobId, QStringLiteral("FFmpeg is unavailable and automatic repair failed. "
                                                   "Retry the conversion to try again."));
            co_return;
        }
    }
    if (!isStillProbing(jobId))
        co_return;
    const std::optional<ConversionJob> confirmed = co_await prepareOutputTargetForStart(jobId);
    if (!life || !confirmed)
        co_return;
    // Preparing the target may have changed the job, so the current entry is used from here on;
    // the returned value only tells whether to go on.
    const auto job = findJob(jobId);
    if (!job || job->status != ConversionStatus::probing)
        co_return;
    const QDateTime startedAt = nowLocal();
    const ConversionJob running =
        job->copyWith({.status = ConversionStatus::converting, .startedAt = startedAt});
    // Published before the work starts, so the first event finds the job converting. The start
    // time also matters for cleanup: deleteOutputArtifact leaves the target alone when a job has
    // none.
    replaceJob(running);
    writeLater([jobId, startedAt](DatabaseSession& session) {
        ConversionJobSql::updateConversionJobProgress(session, jobId, toString(ConversionStatus::converting), 0, {}, {},
                                            startedAt, {});
    });
    appLogger().info(QStringLiteral("[ConversionQueue] Starting conversion for ") + running.inputFilename);
    startWork(running);
}

// The first matching case wins, so the order is a priority: a config with both a split interval
// and stabilize set is split, and plain conversion is what remains when nothing else applies.
std::shared_ptr<ConversionRun> ConversionQueueNotifier::startOperation(const ConversionJob& job,
                                                                       ConversionSink sink) {
    ConversionRepository& engine = *m_services.repository;
    const ConversionConfig& config = job.config;
    if (config.splitInterval) {
        return engine.splitVideo(job.duration, job.inputPath, *config.splitInterval, job.id,
                                 normalizeSplitOutputPath(job.outputPath), config.splitAsFrames,
                                 config.framesImageExt, std::move(sink));
    }
    if (config.subtitleTracks)
        return engine.muxSubtitleTracks(config, job.duration, job.inputPath, job.id, job.outputPath,
                                        std::move(sink));
    if (config.deepFilterPath)
        return engine.denoiseWithDeepFilter(config, job.duration, job.inputPath, job.id, job.outputPath,
                                            std::move(sink));
    if (config.isConcat()) {
        // The job's own input comes first: input a with concatFiles b and c is joined as a, b, c.
        const QStringList inputs = QStringList{job.inputPath} + *config.concatFiles;
        if (config.concatWithTransition) {
            return engine.concatWithTransitions(config, inputs, job.id, job.outputPath,
                                                config.transitionDuration.value_or(1.0), std::move(sink));
        }
        return engine.concatFiles(config, inputs, job.id, job.outputPath, job.duration, std::move(sink));
    }
    if (config.stabilize)
        return engine.stabilizeFile(job, std::move(sink));
    return engine.convertFile(job, std::move(sink));
}

void ConversionQueueNotifier::startWork(const ConversionJob& job) {
    if (job.config.extractThumbnail || job.config.extractSubtitles) {
        detach(extractOne(job), this);
        return;
    }
    // The serial tells runs of the same job apart. If the first run had 4 and a retry gets 5, a
    // late event still carrying 4 is dropped by the sink.
    const quint64 serial = ++m_subscriptionSerial;
    const Lifetime life(this);
    const QString id = job.id;
    // The subscription is recorded before the first event can arrive.
    m_progressSubscriptions.insert(id, Subscription{nullptr, serial});
    auto run = startOperation(job, [this, life, id, serial](const ConversionProgress& event) {
        if (!life)
            return;
        const auto current = m_progressSubscriptions.constFind(id);
        if (current == m_progressSubscriptions.constEnd() || current->serial != serial)
            return;
        onProgress(id, event);
    });
    // Looked up again rather than kept from the insert: an event delivered during startOperation
    // may already have dropped the entry, and then the finished run must not be recorded.
    const auto entry = m_progressSubscriptions.find(id);
    if (entry != m_progressSubscriptions.end() && entry->serial == serial)
        entry->run = std::move(run);
}

void ConversionQueueNotifier::onProgress(const QString& jobId, const ConversionProgress& event) {
    const auto job = findJob(jobId);
    if (!job || job->status == ConversionStatus::cancelled)
        return;
    // An error is handled before completion, and both before an ordinary step, so a final event
    // never also updates the progress figures.
    if (event.error) {
        detach(onError(jobId, *event.error), this);
        return;
    }
    if (event.isComplete) {
        detach(verifyAndComplete(*job, event.outputSize), this);
        return;
    }
    std::optional<std::chrono::seconds> eventEta;
    if (event.eta)
        eventEta = std::chrono::duration_cast<std::chrono::seconds>(*event.eta);
    const auto eta = smoothEta(jobId, eventEta);
    ConversionJobChange change{
        .progress = event.progress, .speed = event.speed, .eta = eta, .outputSize = event.outputSize};
    // Cleared explicitly when there is no new value, so an old speed or remaining time does not
    // stay on display.
    change.clearSpeed = !event.speed;
    change.clearEta = !eta;
    replaceJob(job->copyWith(change));
    // Every step is published, but the row is written only when progress reaches a higher
    // twentieth. From 0.51 to 0.54 the rounded value goes from 10 to 11 and is written; from 0.54
    // to 0.56 it stays 11 and is not.
    if (std::lround(event.progress * 20) > std::lround(job->progress * 20)) {
        writeLater([jobId, progress = event.progress](DatabaseSession& session) {
            ConversionJobSql::updateConversionJobProgress(session, jobId, toString(ConversionStatus::converting), progress, {},
                                                {}, {}, {});
        });
    }
}

std::optional<std::chrono::seconds>
ConversionQueueNotifier::smoothEta(const QString& jobId, std::optional<std::chrono::seconds> eta) {
    // An event without an estimate leaves the samples as they are. The first two estimates pass
    // through unchanged, then the mean of up to the last eight is returned: 60, 50 and 43 seconds
    // give 51 on the third.
    if (!eta)
        return std::nullopt;
    QList<qint64>& samples = m_etaSamples[jobId];
    samples.append(eta->count());
    if (samples.size() > 8)
        samples.removeFirst();
    if (samples.size() < 3)
        return eta;
    const double mean =
        double(std::accumulate(samples.begin(), samples.end(), qint64(0))) / double(samples.size());
    return std::chrono::seconds(std::lround(mean));
}

QCoro::Task<> ConversionQueueNotifier::extractOne(ConversionJob job) {
    const Lifetime life(this);
    // One-shot extractions have no run to stop and no progress subscription; this latch is what
    // signals that the engine call has ended.
    const auto done = std::make_shared<Latch>();
    m_oneShotResults.insert(job.id, done);
    std::optional<QString> written;
    std::optional<QString> failure;
    try {
        const auto engine = m_services.repository;
        const ConversionConfig& config = job.config;
        if (config.extractThumbnail) {
            written = co_await engine->extractThumbnail(job.inputPath, job.id, job.outputPath,
                                                        config.thumbnailTimestamp.value_or(0.0));
        } else {
            written = co_await engine->extractSubtitles(job.inputPath, job.id, job.outputPath,
                                                        config.subtitleTrackIndex.value_or(0));
        }
    } catch (...) {
        // Only the text is kept here, because a catch handler cannot contain co_await and onError
        // has to be awaited.
        failure = errorText(std::current_exception());
    }
    // Opened whatever the outcome, and before the lifetime check, so nobody waiting on it is left
    // hanging.
    done->open();
    if (!life)
        co_return;
    // The entry goes only if it still belongs to this extraction, and it stays in place while a
    // cancel is requested.
    if (m_oneShotResults.value(job.id) == done && !m_cancelRequested.contains(job.id))
        m_oneShotResults.remove(job.id);
    if (shouldIgnoreLateResult(job.id))
        co_return;
    if (failure) {
        co_await onError(job.id, *failure);
    } else if (!written) {
        co_await onError(job.id, job.config.extractThumbnail
                                     ? QStringLiteral("Thumbnail extraction failed")
                                     : QStringLiteral("No subtitles found in this file"));
    } else {
        // Success is fed in as a completed event, so an extracted file goes through the same
        // verification as a converted one.
        onProgress(job.id, ConversionProgress::completed(QFileInfo(*written).size()));
    }
}

// A requested cancel counts at once, before the job's status has turned to cancelled.
bool ConversionQueueNotifier::shouldIgnoreLateResult(const QString& jobId) const {
    const ConversionJob* job = state().find(jobId);
    return !m_mounted || m_cancelRequested.contains(jobId) || !job ||
           job->status == ConversionStatus::cancelled;
}

// Does not stop the run. Without the subscription the sink ignores its further events, and without
// the samples a retry starts its estimate afresh.
void ConversionQueueNotifier::dropRun(const QString& jobId) {
    m_progressSubscriptions.remove(jobId);
    m_etaSamples.remove(jobId);
}

void ConversionQueueNotifier::notifyUser(const QString& titleKey, const QString& body) const {
    if (m_services.notify && m_services.notificationsEnabled && m_services.notificationsEnabled())
        m_services.notify(AppLocalizations::tr(titleKey), body);
}

QCoro::Task<> ConversionQueueNotifier::onError(QString jobId, QString message) {
    const Lifetime life(this);
    const auto found = findJob(jobId);
    if (!found || found->status == ConversionStatus::cancelled)
        co_return;
    // The multi-argument arg() fills all places in one pass, so a percent sign in a file name is
    // not taken for a placeholder. A job without a log gives one empty line and thus the "no
    // output" text.
    appLogger().error(
        QStringLiteral("[ConversionQueue] Failed: %1 → %2\n  error: %3\n  ffmpeg: %4")
            .arg(found->inputFilename, found->outputFilename, message,
                 conversionToolLogTail(
                     m_services.repository->getJobLog(jobId).value_or(QString()).split(QLatin1Char('\n')))));
    // The engine has to stop before the output is deleted, or it could go on writing to it. The
    // serial check after the wait gives up if the run was replaced meanwhile, and a requested
    // cancel takes over from the failure.
    if (const auto subscription = m_progressSubscriptions.value(jobId); subscription.run) {
        const auto run = subscription.run;
        co_await run->stop();
        if (!life)
            co_return;
        const auto current = m_progressSubscriptions.constFind(jobId);
        if (!m_mounted || current == m_progressSubscriptions.constEnd() ||
            current->serial != subscription.serial || m_cancelRequested.contains(jobId))
            co_return;
    }
    const auto again = findJob(jobId);
    if (!again || again->status == ConversionStatus::cancelled)
        co_return;
    m_services.repository->appendJobLog(jobId, QStringLiteral("Error: ") + message);
    // The sanitized text goes to the job and its row; the logs keep the raw message.
    const QString text = sanitizeConversionError(message);
    const QDateTime completedAt = nowLocal();
    const ConversionJob failed = found->copyWith(
        {.status = ConversionStatus::failed, .errorMessage = text, .completedAt = completedAt});
    replaceJob(failed);
    writeLater([jobId, progress = failed.progress, text, completedAt](DatabaseSession& session) {
        ConversionJobSql::updateConversionJobProgress(session, jobId, toString(ConversionStatus::failed), progress, {}, text, {},
                                            completedAt);
    });
    dropRun(jobId);
    co_await deleteOutputArtifact(failed);
    if (!life)
        co_return;
    cleanupTempFiles(failed.outputPath);
    appLogger().error(QStringLiteral("[ConversionQueue] Failed: %1 - %2").arg(failed.inputFilename, message));
    notifyUser(QStringLiteral("notification.conversionFailed"), failed.inputFilename);
    // Comes last, once the failed job has given up its place and its leftovers are dealt with, so
    // the next queued job can start.
    processQueue();
}

namespace {

// A split's folder may hold files of the user's: only the pieces the split
// writes go, and the folder with them when nothing else is left.
bool removeSplitPieces(const QString& folder, const SplitOutputNames& names) {
    bool removed = true;
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The removal stands before the && so that each piece is tried even after one has failed;
        // the result is true only if all of them went.
        if (names.isPiece(name))
            removed = dir.remove(name) && removed;
    }
    // Hidden and system entries are counted too, so a folder that still holds just a hidden file
    // is kept.
    if (dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        QDir().rmdir(folder);
    return removed;
}

} // namespace

QCoro::Task<> ConversionQueueNotifier::deleteOutputArtifact(ConversionJob job) {
    // Without a start time the job has written nothing, so a file at its target is not its own.
    if (!job.startedAt)
        co_return;
    if (isOutputTargetClaimedByAnotherJob(job.outputPath, job.id)) {
        appLogger().warning(
            QStringLiteral("[ConversionQueue] Preserved shared output target during cleanup: ") +
            job.outputPath);
        co_return;
    }
    // Normalized the same way as in startOperation, so cleanup looks in the folder the split wrote
    // to.
    const QString path = job.config.isSplit() ? normalizeSplitOutputPath(job.outputPath) : job.outputPath;
    const QFileInfo info(path);
    // Nothing at the path counts as removed and gives no warning. The link test below is needed
    // because exists() follows links and is false for a dangling one.
    bool removed = true;
    if (job.config.isSplit() && info.isDir())
        removed = removeSplitPieces(path, SplitOutputNames{job.inputPath, job.config.splitAsFrames, job.config.framesImageExt});
    else if (!job.config.isSplit() && (info.exists() || info.isSymLink()))
        removed = QFile::remove(path);
    if (!removed) {
        appLogger().warning(
            QStringLiteral("[ConversionQueue] Could not delete output of job %1: %2: removal refused")
                .arg(job.id, path));
    }
}

void ConversionQueueNotifier::cleanupTempFiles(const QString& outputPath) const {
    const QFileInfo output(outputPath);
    for (const char* suffix : {"_palette.png"}) {
        // Only the last extension is cut: for clip.v2.gif the side file is clip.v2_palette.png in
        // the same folder.
        const QString side = output.dir().filePath(output.completeBaseName() + QLatin1String(suffix));
        if (QFileInfo::exists(side) && !QFile::remove(side)) {
            appLogger().debug(QStringLiteral("[ConversionQueue] Side file not removed: ") + side);
            return;
        }
    }
}

} // namespace korvel

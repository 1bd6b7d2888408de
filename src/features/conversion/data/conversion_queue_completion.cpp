/*
 * Decides whether a finished conversion counts as completed and records the outcome.
 * verifyAndComplete checks that the output exists and holds bytes, turns to ffprobe where the
 * header of a single file does not settle the matter, and hands the job and its size to
 * markCompleted. That step first lets isPointlessCompression discard a result that saved nothing,
 * then writes the completed status to the database and, if the job is still active, to the
 * published list. Jobs are looked up again by id and a Lifetime is tested around awaits, because
 * the job or the notifier may be gone by then.
 */
#include "features/conversion/data/conversion_queue_notifier.h"

#include "core/database/app_database.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/bounded_json.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/files/native_file_path.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_helper.h"
#include "features/conversion/data/conversion_job_queries.h"
#include "features/conversion/data/conversion_repository.h"
#include "features/media_output/data/media_header_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <cmath>

namespace korvel {

// The job passed in supplies nothing but its id: the current entry is fetched, so a cancel that
// landed in the meantime ends the check before an error or a completion is recorded.
QCoro::Task<> ConversionQueueNotifier::verifyAndComplete(ConversionJob completing, std::optional<qint64> outputSize) {
    const Lifetime life(this);
    const auto job = findJob(completing.id);
    if (!job || job->status == ConversionStatus::cancelled)
        co_return;
    if (!job->config.isSplit()) {
        const QFileInfo output(job->outputPath);
        if (!output.isFile()) {
            co_await onError(job->id, QStringLiteral("Output file was not created"));
            co_return;
        }
        const qint64 size = outputSize.value_or(output.size());
        if (size == 0) {
            co_await onError(job->id, QStringLiteral("Output file is empty (0 bytes) — conversion may have failed silently"));
            if (life)
                QFile::remove(job->outputPath);
            co_return;
        }
        // Animated images are accepted once they exist and are not empty. For other formats only
        // an invalid verdict stops the completion.
        if (outputFormatCategory(job->config.outputFormat) != OutputFormatCategory::animatedImage) {
            // An output whose header the app reads whole is one ffprobe opens: it need not start.
            ConversionOutputProbeResult probe = ConversionOutputProbeResult::valid;
            if (!readWholeMediaHeader(job->outputPath)) {
                probe = (co_await quickProbeOutput(job->outputPath)).result;
                if (!life)
                    co_return;
            }
            if (probe == ConversionOutputProbeResult::invalid) {
                co_await onError(job->id, QStringLiteral("The converted file is not a valid media file. Retry the conversion."));
                co_return;
            }
        }
        co_await markCompleted(*job, size);
        co_return;
    }
    const QDir folder(job->outputPath);
    if (!folder.exists()) {
        co_await onError(job->id, QStringLiteral("Output folder was not created"));
        co_return;
    }
    // A split job has a folder as its output. Empty files count neither as pieces nor toward the
    // total: files of 0, 400 and 600 bytes give two pieces and 1000 bytes, while a folder of empty
    // files fails the job.
    qint64 total = 0;
    int pieces = 0;
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.size() > 0) {
            ++pieces;
            total += entry.size();
        }
    }
    if (pieces == 0) {
        co_await onError(job->id, QStringLiteral("No output segments were created — split may have failed silently"));
        co_return;
    }
    co_await markCompleted(*job, total);
}

// Yields invalid only when ffprobe ran and ended with a nonzero exit code. Other obstacles, such
// as no ffmpeg path, no ffprobe beside it, a failed start or a timeout, give a default probe,
// which keeps trouble with the tool apart from trouble with the file.
QCoro::Task<ConversionOutputProbe> ConversionQueueNotifier::quickProbeOutput(QString path) {
    std::optional<QString> ffmpeg;
    std::optional<QString> failure;
    try {
        // The callable is copied into the coroutine frame, so it outlives the suspension even if
        // the notifier and its services are destroyed meanwhile.
        auto locate = m_services.ffmpegPath;
        ffmpeg = co_await locate();
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (failure) {
        appLogger().debug(QStringLiteral("[ConversionQueue] Quick probe failed: ") + *failure);
        co_return ConversionOutputProbe{};
    }
    if (!ffmpeg)
        co_return ConversionOutputProbe{};
    const QString ffprobe = QFileInfo(*ffmpeg).dir().filePath(QStringLiteral("ffprobe"));
    if (!QFileInfo(ffprobe).isFile())
        co_return ConversionOutputProbe{};
    const QStringList arguments{QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-print_format"),
                                QStringLiteral("json"), QStringLiteral("-show_format"), path};
    std::optional<ProcessResult> result;
    bool timedOut = false;
    try {
        result = co_await ProcessHelper::runDirectWithTimeout(ffprobe, arguments,
                                                              std::chrono::duration_cast<std::chrono::milliseconds>(kProbeWait));
    } catch (const ProcessTimeoutException&) {
        timedOut = true;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (failure) {
        appLogger().debug(QStringLiteral("[ConversionQueue] Quick probe failed: ") + *failure);
        co_return ConversionOutputProbe{};
    }
    if (timedOut) {
        appLogger().warning(QStringLiteral("[ConversionQueue] Output probe timed out for %1 — skipping verification").arg(path));
        co_return ConversionOutputProbe{};
    }
    if (result->exitCode == 0) {
        ConversionOutputProbe probe{ConversionOutputProbeResult::valid, std::nullopt};
        // The exit code has already settled validity; the JSON merely adds the length. The
        // duration is read as text: "12.5" becomes 12.5 seconds, while "N/A" does not parse and
        // "inf" parses but is not finite, so both leave seconds empty.
        const JsonReading json = readBoundedJson(result->stdoutText.toUtf8());
        if (json && json.value.is_object() && json.value.contains("format") && json.value["format"].is_object()) {
            bool ok = false;
            const double seconds =
                QString::fromStdString(json.value["format"].value("duration", std::string())).toDouble(&ok);
            if (ok && std::isfinite(seconds))
                probe.seconds = seconds;
        }
        co_return probe;
    }
    if (!result->stderrText.trimmed().isEmpty()) {
        appLogger().debug(QStringLiteral("[ConversionQueue] Output probe failed for %1: %2")
                              .arg(path, result->stderrText.trimmed()));
    }
    co_return ConversionOutputProbe{ConversionOutputProbeResult::invalid, std::nullopt};
}

// The database write comes before the published change, so the list does not show a completion
// that was never saved. The awaits leave room for a cancel, which is why the job is looked up
// again before the result is applied.
QCoro::Task<> ConversionQueueNotifier::markCompleted(ConversionJob completing, qint64 size) {
    const Lifetime life(this);
    const auto job = findJob(completing.id);
    if (!job)
        co_return;
    const bool discarded = co_await isPointlessCompression(*job, size);
    if (!life)
        co_return;
    if (discarded) {
        cleanupTempFiles(job->outputPath);
        processQueue();
        co_return;
    }
    const QDateTime completedAt = nowLocal();
    const ConversionJob completed = job->copyWith({.status = ConversionStatus::completed,
                                                   .progress = 1.0,
                                                   .outputSize = size,
                                                   .completedAt = completedAt,
                                                   .clearSpeed = true,
                                                   .clearEta = true});
    bool saved = true;
    try {
        const QString jobId = job->id;
        const auto write = [jobId, size, completedAt](DatabaseSession& session) {
            ConversionJobSql::updateConversionJobProgress(session, jobId, toString(ConversionStatus::completed), 1.0, size, {}, {}, completedAt);
        };
        const std::shared_ptr<AppDatabase> database = m_services.database;
        co_await database->run(write);
    } catch (...) {
        saved = false;
    }
    if (!life)
        co_return;
    const QString id = job->id;
    if (!saved) {
        appLogger().error(QStringLiteral("[ConversionQueue] Output finished but completion could not be saved: ")
                          + job->outputFilename);
        // The failed status is set in memory alone, since a database write has just failed. The
        // finished output stays on disk, as the message tells the user.
        if (const auto current = findJob(id)) {
            replaceJob(current->copyWith({.status = ConversionStatus::failed,
                                          .errorMessage = QStringLiteral("Conversion finished, but its status could not "
                                                                         "be saved. The output file was kept."),
                                          .completedAt = completedAt,
                                          .clearSpeed = true,
                                          .clearEta = true}));
        }
        dropRun(id);
        cleanupTempFiles(job->outputPath);
        processQueue();
        co_return;
    }
    const auto current = findJob(id);
    if (!current)
        co_return;
    // The job may have been cancelled or failed in memory while the completed row was being
    // written. That status wins: it is written over the row, so that a restart loads what the list
    // showed.
    if (current->status == ConversionStatus::cancelled || current->status == ConversionStatus::failed) {
        co_await awaitStatus(id, current->status, current->errorMessage);
        co_return;
    }
    if (!isActiveConversion(current->status))
        co_return;
    replaceJob(completed);
    dropRun(id);
    appLogger().info(QStringLiteral("[ConversionQueue] Completed: %1 (%2 bytes)").arg(completed.outputFilename).arg(size));
    notifyUser(QStringLiteral("notification.conversionCompleted"), completed.outputFilename);
    cleanupTempFiles(completed.outputPath);
    processQueue();
}

// Returns true once the result has been discarded. It applies to the preset named compress, in any
// letter case. An output as large as the input already counts: 1000 bytes from 1000 is discarded,
// 999 is kept.
QCoro::Task<bool> ConversionQueueNotifier::isPointlessCompression(ConversionJob job, qint64 size) {
    const Lifetime life(this);
    if (job.presetName.value_or(QString()).toLower() != QStringLiteral("compress"))
        co_return false;
    // An input that cannot be measured becomes -1 and, like an empty one, ends the check: with no
    // size to compare against, the output is kept.
    const qint64 inputLength = native_file_path::regularFileSize(job.inputPath).value_or(-1);
    if (inputLength < 1 || size < inputLength)
        co_return false;
    co_await deleteOutputArtifact(job);
    // Still true, because the discard is already under way; markCompleted tests its own Lifetime
    // before it uses the answer.
    if (!life)
        co_return true;
    const QString text = QStringLiteral("Already smaller than compressing can make it — the result was %1 against %2, "
                                        "so it was discarded. Try a stronger level, a lower resolution, or H.265.")
                             .arg(FileUtils::formatBytes(size), FileUtils::formatBytes(inputLength));
    appLogger().warning(QStringLiteral("[ConversionQueue] Discarded inflated compression for %1: %2 → %3 bytes")
                            .arg(job.inputFilename)
                            .arg(inputLength)
                            .arg(size));
    if (const auto current = findJob(job.id)) {
        replaceJob(current->copyWith({.status = ConversionStatus::failed,
                                      .progress = 0.0,
                                      .errorMessage = text,
                                      .completedAt = nowLocal(),
                                      .clearSpeed = true,
                                      .clearEta = true}));
    }
    co_await awaitStatus(job.id, ConversionStatus::failed, text);
    if (life)
        dropRun(job.id);
    co_return true;
}

} // namespace korvel

/*
 * Steadies a single clip or joins several into one file by running ffmpeg. Clips are joined in one
 * of three ways: by stream copy through a list file, by re-encoding through a filter graph, or
 * with cross fades. The entry methods pass a lambda to beginReported, which supplies the ffmpeg
 * path, and the matching run method then checks and probes the inputs, builds the arguments and
 * starts ffmpeg. Expected failures are sent as failed events, while a datasource that vanished
 * during a wait is signalled with ProcessCancelledException.
 */
#include "features/conversion/data/conversion_datasource.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/platform/path_service.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/process_errors.h"
#include "features/conversion/data/conversion_events.h"
#include "features/conversion/data/conversion_process_runner.h"
#include "features/conversion/data/job_workspace.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace korvel {

namespace {

// A failed probe and a probe without a duration both give 0, so callers have one value to test for
// an unknown length.
qint64 wholeMs(const std::optional<MediaInfo>& info) {
    return info && info->duration ? info->duration->count() : 0;
}

// A merge list is one line per input, so a line break in a name would end
// the entry early and let the rest of the name act as a directive.
void refuseLineBreaks(const QStringList& paths) {
    for (const QString& path : paths) {
        if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
            throw PlainException(QStringLiteral("Invalid argument: a file name holds a line break: ") +
                                 QFileInfo(path).fileName());
    }
}

// Inside single quotes ffmpeg knows no escape, so a quote in a name closes the string, adds an
// escaped quote and opens it again: it's.mp4 becomes file 'it'\''s.mp4'. The loop copies each path
// because replace() changes it in place.
QByteArray concatList(const QStringList& paths) {
    QStringList lines;
    for (QString path : paths)
        lines << QStringLiteral("file '") + path.replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                     QLatin1Char('\'');
    return lines.join(QLatin1Char('\n')).toUtf8();
}

// A re-encoding merge has ffmpeg open every input at once, each with a
// decoder of its own: a thousand clips of 160x120 took 15 GB. Past this many
// inputs it is refused before anything runs; a merge by copy reads one input
// at a time and has no such limit.
constexpr qsizetype kMaxReencodedInputs = 100;

// Returns the refusal text, or nothing if the count is allowed: 100 inputs pass, 101 are refused.
std::optional<QString> tooManyToReencode(const QStringList& paths) {
    if (paths.size() <= kMaxReencodedInputs)
        return std::nullopt;
    return QStringLiteral("Too many files to re-encode in one merge: %1 (at most %2)")
        .arg(paths.size())
        .arg(kMaxReencodedInputs);
}

// A missing input fails the merge before ffmpeg starts, by name.
std::optional<QString> missingInput(const QStringList& paths) {
    for (const QString& path : paths) {
        if (!QFileInfo(path).isFile())
            return QStringLiteral("Input file not found: ") + QFileInfo(path).fileName();
    }
    return std::nullopt;
}

// The concat filter takes only legs of one size: unless the settings name
// one, every leg is fitted to the first input's picture.
void fitToFirstInput(ConversionConfig& config, const QList<std::optional<MediaInfo>>& infos) {
    // A size counts as set when both sides are given. If just one is, it may be overwritten below
    // together with the other.
    if (config.customWidth && config.customHeight)
        return;
    // Takes the first input whose size is known, which is not the very first one if that could not
    // be probed.
    const auto first = std::find_if(infos.begin(), infos.end(),
                                    [](const auto& info) { return info && info->width && info->height; });
    if (first == infos.end())
        return;
    // With 1920x1080 followed by 1280x720 the config is set to 1920x1080. Inputs of unknown size
    // do not count as different, and if the known sizes agree the config stays untouched.
    const bool mixed = std::any_of(infos.begin(), infos.end(), [&first](const auto& info) {
        return info && info->width && info->height &&
               (*info->width != *(*first)->width || *info->height != *(*first)->height);
    });
    if (!mixed)
        return;
    config.customWidth = *(*first)->width;
    config.customHeight = *(*first)->height;
}

// Maps the index of an input that has a picture but no sound to its length in seconds, so 4500 ms
// gives 4.5. The concat filter expects the same kinds of streams from each leg, so the builder
// must know where sound is missing. An input of unknown length is left out, as there is no length
// to give.
FFmpegCommandBuilder::SilentInputs silentInputs(const QList<std::optional<MediaInfo>>& infos) {
    FFmpegCommandBuilder::SilentInputs silent;
    for (qsizetype i = 0; i < infos.size(); ++i) {
        const auto& info = infos[i];
        if (info && info->hasVideo && !info->hasAudio && wholeMs(info) > 0)
            silent.insert(i, double(wholeMs(info)) / 1000.0);
    }
    return silent;
}

} // namespace

QCoro::Task<> ConversionDatasource::stabilize(ConversionConfig config, Duration duration, QString inputPath,
                                              QString jobId, QString outputPath,
                                              std::shared_ptr<ConversionEvents> events) {
    return beginReported(jobId, events, QStringLiteral("[ConversionDS] Stabilization error for job ") + jobId,
                         QStringLiteral("Stabilization error: "),
                         [this, config, duration, inputPath, jobId, outputPath, events](QString ffmpeg) {
                             return runStabilization(m_inputAliases.readableInputs(config), duration,
                                                     m_inputAliases.readable(inputPath), jobId, outputPath, ffmpeg,
                                                     events);
                         });
}

QCoro::Task<> ConversionDatasource::runStabilization(ConversionConfig config, Duration duration,
                                                     QString inputPath, QString jobId, QString outputPath,
                                                     QString ffmpeg, std::shared_ptr<ConversionEvents> events) {
    const Lifetime life(this);
    // Probes just when the caller gave no length. If that fails too, totalMs becomes 0 and the
    // passes still run.
    if (!duration) {
        const std::optional<MediaInfo> info = co_await probeQuietly(
            inputPath, jobId, QStringLiteral("[ConversionDS] Could not probe duration: "));
        if (!life)
            throw ProcessCancelledException();
        if (info)
            duration = info->duration;
    }
    const qint64 totalMs = duration ? duration->count() : 0;
    const JobWorkspace workspace(m_services.paths->temporaryDirectory(), jobId);
    // Links the two passes: the motion data found by the first is kept here for the second, so the
    // workspace has to last through the whole loop.
    const QString transforms = workspace.filePath(QStringLiteral("transforms_") + jobId.left(8) +
                                                          QStringLiteral(".trf"));
    const QList<QStringList> passes =
        m_builder.buildStabilizationArgs(config, inputPath, outputPath, transforms);
    // The passes must run in this order, and a failed first pass ends the run because the second
    // would lack its data. Counting starts at 1 for asPassOfTwo, hence the index pass - 1.
    for (int pass = 1; pass <= 2; ++pass) {
        appLogger().info(QStringLiteral("[ConversionDS] Stabilization pass %1 for job %2").arg(pass).arg(jobId));
        appLogger().debug(QStringLiteral("[ConversionDS] Pass %1 args: %2 %3")
                              .arg(pass)
                              .arg(ffmpeg, passes[pass - 1].join(QLatin1Char(' '))));
        // The mapped object refers to events by plain pointer; the shared pointer held by this
        // coroutine keeps that target alive during the pass.
        const auto half =
            events->mapped([pass](const ConversionProgress& event) { return event.asPassOfTwo(pass); });
        const std::optional<QString> failure =
            co_await m_runner->runFfmpeg(passes[pass - 1], ffmpeg, jobId, totalMs, workspace.path(), half);
        if (!life)
            throw ProcessCancelledException();
        if (failure) {
            events->emitEvent(ConversionProgress::failed(*failure));
            co_return;
        }
    }
    verifyOutput(outputPath, *events, QStringLiteral("Stabilization"));
}

QCoro::Task<> ConversionDatasource::concat(ConversionConfig config, QStringList inputPaths, QString jobId,
                                           QString outputPath, Duration totalDuration,
                                           std::shared_ptr<ConversionEvents> events) {
    const Lifetime life(this);
    const auto tools = m_services.tools;
    const std::optional<QString> found = co_await tools->ffmpegPath();
    if (!found) {
        if (life)
            events->emitEvent(ConversionProgress::failed(QStringLiteral("FFmpeg binary not found")));
        events->end();
        co_return;
    }
    if (!life)
        co_return;
    // This check runs before beginReported takes over, so it must call end() itself; otherwise a
    // stop() on these events would keep waiting.
    if (inputPaths.size() < 2) {
        events->emitEvent(ConversionProgress::failed(QStringLiteral("Need at least 2 files to concatenate")));
        events->end();
        co_return;
    }
    auto running = beginReported(
        jobId, events, QStringLiteral("[ConversionDS] Concat error for job ") + jobId, QStringLiteral("Concat error: "),
        [this, config, inputPaths, jobId, outputPath, totalDuration, events](QString ffmpeg) {
            return runConcat(m_inputAliases.readableInputs(config), inputPaths, jobId, outputPath, totalDuration,
                             ffmpeg, events);
        });
    co_await std::move(running);
}

QCoro::Task<> ConversionDatasource::runConcat(ConversionConfig config, QStringList inputPaths, QString jobId,
                                              QString outputPath, Duration totalDuration, QString ffmpeg,
                                              std::shared_ptr<ConversionEvents> events) {
    const Lifetime life(this);
    // Comes before the paths are replaced by their readable aliases, so the message shows the name
    // the caller used.
    if (const std::optional<QString> missing = missingInput(inputPaths)) {
        events->emitEvent(ConversionProgress::failed(*missing));
        co_return;
    }
    for (QString& path : inputPaths)
        path = m_inputAliases.readable(path);
    // A copy needs both codecs to allow it; an audio codec that is not set counts as copy. One
    // stream to re-encode is enough to send the merge through the filter graph.
    const bool copy = config.videoCodec == VideoCodecOption::copy &&
                      (!config.audioCodec || config.audioCodec == AudioCodecOption::copy);
    // Placed ahead of the probes, so that an oversized merge is refused without probing a long
    // list of files.
    if (const std::optional<QString> refused = copy ? std::nullopt : tooManyToReencode(inputPaths)) {
        events->emitEvent(ConversionProgress::failed(*refused));
        co_return;
    }
    QList<std::optional<MediaInfo>> infos;
    // A copy with a known total needs nothing from the probes, and infos stays empty. Otherwise it
    // gets one entry per input in the same order, failed probes included, because silentInputs
    // uses the position as the input index.
    if (!totalDuration || !copy) {
        for (const QString& path : inputPaths) {
            infos << co_await probeQuietly(path, jobId,
                                                   QStringLiteral("[ConversionDS] Could not probe concat file: "));
            if (!life)
                throw ProcessCancelledException();
        }
    }
    qint64 totalMs = totalDuration ? totalDuration->count() : 0;
    // An input of unknown length adds 0, so the total may come out short: 60000 ms and one unknown
    // input give 60000.
    if (!totalDuration) {
        for (const auto& info : infos)
            totalMs += wholeMs(info);
    }
    // The demuxer reads a list from the run's own folder; the filter graph
    // names the inputs itself.
    std::unique_ptr<JobWorkspace> workspace;
    QStringList arguments;
    std::optional<QString> folder = QFileInfo(outputPath).absolutePath();
    if (copy) {
        // Checks the aliased paths, since those are what goes into the list.
        refuseLineBreaks(inputPaths);
        // Owned by the pointer outside this block, because ffmpeg reads the list after the block
        // has ended.
        workspace = std::make_unique<JobWorkspace>(m_services.paths->temporaryDirectory(), jobId);
        const QString list = workspace->filePath(QStringLiteral("concat_") + jobId.left(8) + QStringLiteral(".txt"));
        QFile file(list);
        // QFile buffers its writes, so a full disk may show up no earlier than at flush(). Without
        // that test ffmpeg could be given a truncated list and merge too few files.
        if (!file.open(QIODevice::WriteOnly) || file.write(concatList(inputPaths)) < 0 || !file.flush())
            throw AppException::storage(QStringLiteral("Could not write the merge list"), list);
        file.close();
        arguments = m_builder.buildConcatDemuxerArgs(list, outputPath);
        folder = workspace->path();
        appLogger().info(QStringLiteral("[ConversionDS] Starting concat (demuxer) for job ") + jobId);
    } else {
        // Has to run before the arguments are built, since it may set the target size in config.
        fitToFirstInput(config, infos);
        arguments = m_builder.buildConcatFilterArgs(config, inputPaths, outputPath, silentInputs(infos));
        appLogger().info(QStringLiteral("[ConversionDS] Starting concat (filter) for job ") + jobId);
    }
    logArguments(ffmpeg, arguments);
    const std::optional<QString> failure =
        co_await m_runner->runFfmpeg(arguments, ffmpeg, jobId, totalMs, folder, events);
    if (!life)
        throw ProcessCancelledException();
    reportOutcome(failure, outputPath, *events, QStringLiteral("Concat"));
}

// Makes no checks of its own; the number of inputs and their presence are tested in runCrossFades.
QCoro::Task<> ConversionDatasource::concatWithTransitions(ConversionConfig config, QStringList inputPaths,
                                                          QString jobId, QString outputPath,
                                                          double transitionSeconds,
                                                          std::shared_ptr<ConversionEvents> events) {
    return beginReported(
        jobId, events, QStringLiteral("[ConversionDS] Concat error for job ") + jobId, QStringLiteral("Concat error: "),
        [this, config, inputPaths, jobId, outputPath, transitionSeconds, events](QString ffmpeg) {
            return runCrossFades(m_inputAliases.readableInputs(config), inputPaths, jobId, outputPath,
                                 transitionSeconds, ffmpeg, events);
        });
}

QCoro::Task<> ConversionDatasource::runCrossFades(ConversionConfig config, QStringList inputPaths,
                                                  QString jobId, QString outputPath, double transitionSeconds,
                                                  QString ffmpeg, std::shared_ptr<ConversionEvents> events) {
    const Lifetime life(this);
    if (inputPaths.size() < 2) {
        events->emitEvent(ConversionProgress::failed(QStringLiteral("Need at least 2 files to concatenate")));
        co_return;
    }
    // Cross fades have to be re-encoded whatever codecs the config names, so the limit applies
    // here without the exception for copies.
    if (const std::optional<QString> refused = tooManyToReencode(inputPaths)) {
        events->emitEvent(ConversionProgress::failed(*refused));
        co_return;
    }
    if (const std::optional<QString> missing = missingInput(inputPaths)) {
        events->emitEvent(ConversionProgress::failed(*missing));
        co_return;
    }
    QList<std::optional<MediaInfo>> infos;
    QList<double> durations;
    qint64 totalMs = 0;
    for (QString& path : inputPaths) {
        // Saved before the path is replaced by its alias, so that a failed probe is reported under
        // the caller's file name.
        const QString name = QFileInfo(path).fileName();
        path = m_inputAliases.readable(path);
        infos << co_await probeQuietly(path, jobId, QStringLiteral("[ConversionDS] Could not probe concat file: "));
        if (!life)
            throw ProcessCancelledException();
        // An input of unknown length would put every later fade at 0 s.
        if (wholeMs(infos.last()) <= 0) {
            events->emitEvent(ConversionProgress::failed(QStringLiteral("Failed to probe ") + name));
            co_return;
        }
        // Kept in seconds for the builder, while totalMs stays in milliseconds for the progress.
        // The check above ensures that each entry is positive.
        durations << double(wholeMs(infos.last())) / 1000.0;
        totalMs += wholeMs(infos.last());
    }
    const QStringList arguments = m_builder.buildConcatWithTransitionArgs(
        durations, config, inputPaths, outputPath, transitionSeconds, silentInputs(infos));
    appLogger().info(QStringLiteral("[ConversionDS] Concat with transitions for job ") + jobId);
    logArguments(ffmpeg, arguments);
    // A fade makes two clips overlap, so the result is shorter than the sum. The fade is capped at
    // half the shortest clip but not below 0.1 s: clips of 10, 6 and 1 s with a 2 s fade give t =
    // 0.5, and 17 s less two fades is 16000 ms. The list cannot be empty here, as fewer than two
    // inputs were refused.
    const double shortest = *std::min_element(durations.begin(), durations.end());
    const double t = std::max(std::min(transitionSeconds, shortest / 2), 0.1);
    const qint64 faded = qRound64(double(totalMs) - double(inputPaths.size() - 1) * t * 1000.0);
    // For very short clips the fades can exceed the sum: two clips of 40 ms give 80 - 100 = -20.
    // The plain total of 80 is then used, so that the length stays positive.
    const std::optional<QString> failure =
        co_await m_runner->runFfmpeg(arguments, ffmpeg, jobId, faded > 0 ? faded : totalMs, {}, events);
    if (!life)
        throw ProcessCancelledException();
    reportOutcome(failure, outputPath, *events, std::nullopt);
}

} // namespace korvel

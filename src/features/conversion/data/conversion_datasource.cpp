/*
 * Runs ffmpeg and ffprobe as child processes and turns what they do into one stream of events per
 * job. A conversion enters at `convert`, passes `beginReported` and `begin`, which find ffmpeg and
 * emit the start, and reaches `probeAndRun`, which picks one pass or two. Failure travels two
 * ways: an ffmpeg run that fails answers a text, which decides about retries, while what stops the
 * operation itself is thrown and becomes an event in `finishReported`. A coroutine may resume
 * after the datasource is gone, so a `Lifetime` taken before the first await is tested before
 * members are touched again. The runner and its job log are shared by the jobs, told apart by job
 * id.
 */
#include "features/conversion/data/conversion_datasource.h"

#include "core/errors/app_exception.h"
#include "core/errors/conversion_disk_full.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/platform/path_service.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/bounded_json.h"
#include "core/utils/process/process_errors.h"
#include "features/conversion/data/conversion_events.h"
#include "features/conversion/data/conversion_process_runner.h"
#include "features/conversion/data/copied_movie_header_room.h"
#include "features/conversion/data/hw_encoder_probe.h"
#include "features/conversion/data/input_thumbnails.h"
#include "features/conversion/data/job_workspace.h"
#include "features/conversion/data/long_filter_graphs.h"
#include "features/conversion/data/mp4_trim_keyframes.h"
#include "features/conversion/domain/conversion_argument_error.h"
#include "features/conversion/domain/hw_encoder_rewrite.h"
#include "features/conversion/domain/movie_header_room.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

namespace korvel {

namespace {

using namespace std::chrono_literals;

// Doubles as a marker: `failureText` answers it for a cancel, and `reportError` and
// `endsWithoutRetry` recognise a cancel by comparing with this very text. Changing the wording in
// one place alone would make a cancel look like an ordinary failure.
const QString kCancelled = QStringLiteral("Cancelled");

// Another run with other arguments helps neither of these: a cancel is what the user asked for,
// and a full disk would stop the next run as well.
bool endsWithoutRetry(const QString& failure) {
    return failure == kCancelled || ConversionDiskFull::matches(failure);
}

// The length of what ffmpeg writes, which its status lines count against.
qint64 outputTotalMs(const ConversionConfig& config, std::optional<std::chrono::milliseconds> duration) {
    // Stays empty while neither the caller's duration nor a trim gives a length. A trim of 10000
    // to 40000 ms in a 60000 ms file keeps 30000, and at speed 2 the answer is 15000.
    std::optional<qint64> ms;
    if (duration)
        ms = duration->count();
    if (config.trim) {
        const qint64 kept = config.trim->endMs - config.trim->startMs;
        // The smaller value wins because a trim may reach past the end: 0 to 90000 ms in a 60000
        // ms file counts as 60000. Without a known duration the trim's own length has to do.
        ms = ms ? std::min(*ms, kept) : kept;
    }
    // Zero stands for an unknown length here, not for an empty output.
    if (!ms)
        return 0;
    // Speed divides after the trim is applied, since the trim is measured in source time. The test
    // for a positive value keeps a zero speed out of the division.
    if (config.speed && *config.speed > 0)
        return qint64(double(*ms) / *config.speed);
    return *ms;
}

// A crop or blur box that leaves the picture is refused before ffmpeg runs.
void checkInsideFrame(const ConversionConfig& config, const MediaInfo& info) {
    // Without both dimensions there is nothing to measure against, so the boxes go on to ffmpeg
    // unchecked.
    if (!info.width || !info.height)
        return;
    // A box may touch the right and bottom edges: in a picture 1920 wide, x 1280 with width 640
    // ends at 1920 and passes, while x 1281 is refused.
    const auto inside = [&info](qint64 x, qint64 y, qint64 w, qint64 h) {
        return x + w <= *info.width && y + h <= *info.height;
    };
    // The exception names the option at fault. Within a conversion it climbs out of `probeAndRun`
    // and ends as a failure event, with no ffmpeg run started.
    if (config.crop && !inside(config.crop->x, config.crop->y, config.crop->width, config.crop->height))
        throw ConversionArgumentError(QStringLiteral("crop"), QStringLiteral("Must lie inside the picture"));
    if (const auto& b = config.blurRegion; b && !inside(b->x, b->y, b->width, b->height))
        throw ConversionArgumentError(QStringLiteral("blurRegion"),
                                      QStringLiteral("Must lie inside the picture"));
}

// The order of the cases matters: a 10-bit source that starts on a keyframe is described as a
// plain copy, and the bit depth counts only when the start misses one. The texts continue a
// sentence that `probeTrimSource` begins with "Trim".
QString describeTrim(const TrimSourceFacts& facts) {
    if (facts.startsOnKeyframe)
        return QStringLiteral("starts on a keyframe; copying");
    if (facts.isHighBitDepth)
        return QStringLiteral("is 10-bit or HDR; copying from the keyframe before the start");
    return QStringLiteral("starts between keyframes or is unknown; re-encoding for an exact cut");
}

// A copy into a fast-start file writes its header into room kept at the
// start, rather than moving the whole file once the media is written: `args`
// with the room, or none for another run.
std::optional<QStringList> keepingHeaderRoom(const ConversionConfig& config, const TrimSourceFacts& facts,
                                             const QString& inputPath, const QStringList& args) {
    // The facts about the source take part because they settle whether the trim is copied or
    // re-encoded. The use of `config.trim` without a test further down relies on this check having
    // turned away a configuration without a trim.
    if (!copiesTrimIntoFastStart(FFmpegCommandBuilder::exactTrim(config, facts.isHighBitDepth, facts.startsOnKeyframe)))
        return std::nullopt;
    // Tags take space in the header too, so their size goes into the estimate. Bytes are counted
    // in UTF-8, not characters: the key "title" with the value "Café" adds 5 + 5 = 10.
    qint64 tagBytes = 0;
    for (const auto& [key, value] : config.metadata.value_or(ConversionMetadata{}))
        tagBytes += key.toUtf8().size() + value.toUtf8().size();
    const std::optional<qint64> room =
        copiedMovieHeaderRoom(inputPath, config.trim->endMs - config.trim->startMs, tagBytes);
    // With no estimate the arguments stay as they were built, and `runOnePass` then has no
    // header-room retry to make.
    if (!room)
        return std::nullopt;
    return withMovieHeaderRoom(args, *room);
}

} // namespace

// The initialisers read `m_services`, not the parameter, which has been moved from by then. This
// rests on the declaration order in the class: `m_services` comes first, and the runner precedes
// the thumbnails that are handed a reference to it, so it is also destroyed after them.
ConversionDatasource::ConversionDatasource(ConversionDatasourceServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_runner(std::make_unique<ConversionProcessRunner>(m_services.starter, m_services.gate))
    , m_inputThumbnails(std::make_unique<InputThumbnails>(m_services.tools, *m_runner, m_services.paths))
    , m_inputAliases(m_services.paths) {
    // The engine is made before any run: what earlier runs left behind goes now.
    try {
        JobWorkspace::removeLeftovers(m_services.paths->temporaryDirectory());
    } catch (...) {
        // Leftover folders cost only disk space, so a failed sweep is noted at debug level and
        // does not keep the datasource from being constructed.
        appLogger().debug(QStringLiteral("[ConversionDS] Could not look for left job workspaces: ") +
                          errorText(std::current_exception()));
    }
}

// Defined here because the header only forward-declares the types its `unique_ptr` members hold;
// destroying them needs the complete types included above.
ConversionDatasource::~ConversionDatasource() = default;

// Only the path is derived, with no look at the disk: "/opt/tools/ffmpeg" gives
// "/opt/tools/ffprobe".
QString ConversionDatasource::ffprobePath(const QString& ffmpegPath) {
    return QFileInfo(ffmpegPath).dir().filePath(QStringLiteral("ffprobe"));
}

void ConversionDatasource::cancelConversion(const QString& jobId) {
    // Only a mark that is already there is set, so cancelling a job without one leaves no stray
    // entry in the hash. The mark is set before the runner is told, so code woken by the cancel
    // finds it.
    if (m_extractionCancelMarks.contains(jobId))
        m_extractionCancelMarks.insert(jobId, true);
    m_runner->cancelConversion(jobId);
}

// The cancel is recognised by its exception type, the full disk by its text. Both answer a fixed
// text without `lead`, which keeps them recognisable to `endsWithoutRetry` and to the comparison
// in `reportError`; other errors get `lead` in front of their own text.
QString ConversionDatasource::failureText(const std::exception_ptr& error, const QString& lead) {
    if (errorIs<ProcessCancelledException>(error))
        return kCancelled;
    const QString text = errorText(error);
    if (ConversionDiskFull::matches(text))
        return ConversionDiskFull::message();
    return lead + text;
}

// Static, with its arguments held by value or shared, so it can still report and close the stream
// when the datasource was destroyed during the run.
QCoro::Task<> ConversionDatasource::finishReported(QCoro::Task<> running, QString logLead, QString textLead,
                                           std::shared_ptr<ConversionEvents> events) {
    // `caught` turns an exception into a value, so one path leads to `end()` whether the run
    // succeeded or threw. Without it a throwing run would leave the listener waiting for the end
    // of the stream.
    const Caught<void> ran = co_await caught(std::move(running));
    if (const std::exception_ptr error = ran.exceptionOrNull())
        reportError(error, logLead, textLead, *events);
    events->end();
}

void ConversionDatasource::reportError(const std::exception_ptr& error, const QString& logLead,
                                       const QString& textLead, ConversionEvents& events) {
    const QString failure = failureText(error, textLead);
    // The log gets the original error text, not the shortened one of the event, so the detail
    // behind a full-disk message is kept.
    if (failure != kCancelled)
        appLogger().error(logLead + QStringLiteral(": ") + errorText(error));
    events.emitEvent(ConversionProgress::failed(failure));
}

void ConversionDatasource::verifyOutput(const QString& outputPath, ConversionEvents& events,
                                        std::optional<QString> completionLabel) {
    const QFileInfo output(outputPath);
    // The label changes what counts as written: a 0-byte file completes with a label and fails
    // without one. A folder at the output path fails either way, as `isFile` is false for it.
    if (!output.isFile() || (!completionLabel && output.size() <= 0)) {
        events.emitEvent(ConversionProgress::failed(QStringLiteral("Output file was not created")));
        return;
    }
    if (completionLabel)
        appLogger().info(QStringLiteral("[ConversionDS] %1 completed: %2 (%3 bytes)")
                             .arg(*completionLabel, outputPath)
                             .arg(output.size()));
    events.emitEvent(ConversionProgress::completed(output.size()));
}

// An empty `failure` means that ffmpeg reported none, which does not yet prove a file exists, so
// the output is looked at before completion is announced.
void ConversionDatasource::reportOutcome(const std::optional<QString>& failure, const QString& outputPath,
                                         ConversionEvents& events, std::optional<QString> completionLabel) {
    if (failure)
        events.emitEvent(ConversionProgress::failed(*failure));
    else
        verifyOutput(outputPath, events, std::move(completionLabel));
}

// Arguments are joined by plain spaces without quoting, so a path that holds spaces is not marked
// off from its neighbours in the log.
void ConversionDatasource::logArguments(const QString& ffmpeg, const QStringList& arguments) {
    appLogger().debug(QStringLiteral("[ConversionDS] Args: ") + ffmpeg + QLatin1Char(' ') +
                      arguments.join(QLatin1Char(' ')));
}

QCoro::Task<std::optional<MediaInfo>> ConversionDatasource::probeQuietly(QString path, std::optional<QString> jobId,
                                                                         QString lead) {
    auto probing = probeMediaInfo(path, jobId);
    const auto probed = co_await caught(std::move(probing));
    // A cancel must not be taken for an unreadable file: answered as none, it would let the caller
    // go on and start ffmpeg for a job the user has stopped.
    if (errorIs<ProcessCancelledException>(probed.exceptionOrNull()))
        std::rethrow_exception(probed.exceptionOrNull());
    if (probed.isFailure())
        appLogger().debug(lead + errorText(probed.exceptionOrNull()));
    co_return probed.dataOrNull();
}

QCoro::Task<std::optional<QString>> ConversionDatasource::begin(QString jobId,
                                                                std::shared_ptr<ConversionEvents> events) {
    const Lifetime life(this);
    // A copy of the shared pointer keeps the locator alive while its coroutine is suspended, even
    // if the datasource and its services go away meanwhile.
    const auto tools = m_services.tools;
    const std::optional<QString> ffmpeg = co_await tools->ffmpegPath();
    // Both cases end the stream here, but only a missing ffmpeg is announced as a failure. When
    // the datasource is gone, the stream ends without a further event and no member is touched.
    if (!life || !ffmpeg) {
        if (!ffmpeg)
            events->emitEvent(ConversionProgress::failed(QStringLiteral("FFmpeg binary not found")));
        events->end();
        co_return std::nullopt;
    }
    // Emitted only once ffmpeg is found, so a job that lacks it shows a failure and no start.
    events->emitEvent(ConversionProgress::started());
    // The log shows this attempt only.
    m_runner->jobLog().clear(jobId);
    co_return ffmpeg;
}

QCoro::Task<> ConversionDatasource::beginReported(QString jobId, std::shared_ptr<ConversionEvents> events,
                                                  QString logLead, QString textLead,
                                                  std::function<QCoro::Task<>(QString ffmpeg)> start) {
    const Lifetime life(this);
    const std::optional<QString> ffmpeg = co_await begin(jobId, events);
    // `begin` has already ended the events when it answers none, so ending them again here would
    // be one time too many.
    if (!life || !ffmpeg)
        co_return;
    // The run is wrapped by `finishReported` from here on, which reports what it throws and ends
    // the events.
    auto running = start(*ffmpeg);
    auto ending = finishReported(std::move(running), std::move(logLead), std::move(textLead), events);
    co_await std::move(ending);
}

QCoro::Task<> ConversionDatasource::convert(ConversionConfig config, Duration duration, QString inputPath,
                                            QString jobId, QString outputPath,
                                            std::shared_ptr<ConversionEvents> events) {
    // The lambda is no coroutine itself: it returns the task of `probeAndRun`, whose parameters
    // are held by value, so the suspended run does not depend on the lambda's captures.
    return beginReported(jobId, events, QStringLiteral("[ConversionDS] Conversion error for job ") + jobId,
                         QStringLiteral("Conversion error: "),
                         [this, config = std::move(config), duration, inputPath, jobId, outputPath,
                          events](QString ffmpeg) mutable {
                             // Made by the first conversion, when the ffmpeg path is known, and
                             // kept for later ones. `runOnePass` uses the pointer without a test,
                             // so this has to come before `probeAndRun`.
                             if (!m_hwEncoderProbe)
                                 m_hwEncoderProbe = std::make_unique<HwEncoderProbe>(ffmpeg, m_services.hwVerdicts);
                             // Moving `config` out spends the lambda's copy, so `start` may be
                             // called once only. Both the inputs named inside the configuration
                             // and the main input go through the aliases before a command is built
                             // from them.
                             return probeAndRun(m_inputAliases.readableInputs(std::move(config)), duration,
                                                m_inputAliases.readable(inputPath), jobId, outputPath, ffmpeg, events);
                         });
}

QCoro::Task<> ConversionDatasource::probeAndRun(ConversionConfig config, Duration duration, QString inputPath,
                                                QString jobId, QString outputPath, QString ffmpeg,
                                                std::shared_ptr<ConversionEvents> events) {
    const Lifetime life(this);
    // The extra ffprobe run is made only if something needs it: the length for progress, or the
    // picture size for a crop or blur box.
    if (!duration || config.crop || config.blurRegion) {
        const std::optional<MediaInfo> info =
            co_await probeQuietly(inputPath, jobId, QStringLiteral("[ConversionDS] Could not probe duration: "));
        // Thrown instead of returning quietly, so that `finishReported` gives the listener a last
        // event before ending the stream.
        if (!life)
            throw ProcessCancelledException();
        // A failed probe does not stop the conversion: it goes on with an unknown length and
        // unchecked boxes. A duration given by the caller is kept over the probed one.
        if (info) {
            if (!duration)
                duration = info->duration;
            checkInsideFrame(config, *info);
        }
    }
    // An unset audio codec counts as a copy next to a copied video. Video copy with AAC sound, by
    // contrast, is no pure copy.
    const bool pureCopy = config.videoCodec == VideoCodecOption::copy &&
                          (!config.audioCodec || config.audioCodec == AudioCodecOption::copy);
    // The second pass reuses what the first learned about the video, so an audio-only output or a
    // pure copy takes the single pass even when two were asked for. The two-pass route does no
    // trim probe, hardware encoding or retry.
    if (config.twoPass && !config.isAudioOnly() && !pureCopy)
        co_await runTwoPasses(config, inputPath, jobId, outputPath, ffmpeg, events,
                              outputTotalMs(config, duration));
    else
        co_await runOnePass(config, duration, inputPath, jobId, outputPath, ffmpeg, events);
}

// Makes up to four runs: the preferred arguments, then software encoding, then a copy without
// header room, then another denoiser. Each retry overwrites `failure`, so the listener hears only
// of the last result.
QCoro::Task<> ConversionDatasource::runOnePass(ConversionConfig config, Duration duration, QString inputPath,
                                               QString jobId, QString outputPath, QString ffmpeg,
                                               std::shared_ptr<ConversionEvents> events) {
    const Lifetime life(this);
    TrimSourceFacts facts;
    if (FFmpegCommandBuilder::trimDependsOnSource(config)) {
        facts = co_await probeTrimSource(ffmpeg, inputPath, jobId, *config.trim);
        if (!life)
            throw ProcessCancelledException();
        // The start is shifted to the keyframe where the cut can really begin. With a trim of 5000
        // to 9000 ms and an aligned start of 4200, the kept range becomes 4200 to 9000, and the
        // later steps work with 4800 ms. An aligned start at or past the end is ignored, as it
        // would leave nothing.
        if (facts.alignedStartMs && *facts.alignedStartMs != config.trim->startMs &&
            *facts.alignedStartMs < config.trim->endMs)
            config.trim->startMs = *facts.alignedStartMs;
    }
    // Kept unchanged beside `software`, because the header-room retry below needs the arguments as
    // they were before any room was added.
    const QStringList unreserved = m_builder.buildArgs(config, duration, inputPath, outputPath,
                                                       facts.isHighBitDepth, facts.startsOnKeyframe);
    const std::optional<QStringList> roomy = keepingHeaderRoom(config, facts, inputPath, unreserved);
    QStringList software = roomy.value_or(unreserved);
    // Thousands of kept ranges make a graph no single argument may carry.
    std::unique_ptr<JobWorkspace> graphs;
    if (LongFilterGraphs::anyTooLong(software)) {
        // Held until this coroutine ends, since `software` now refers to files in that folder and
        // the retries may still read them.
        graphs = std::make_unique<JobWorkspace>(m_services.paths->temporaryDirectory(), jobId);
        software = LongFilterGraphs::spilled(software, graphs->path());
    }
    const QString encoder = HwEncoderRewrite::softwareEncoderIn(software).value_or(QString());
    const std::optional<QString> hardware = co_await m_hwEncoderProbe->resolve(encoder);
    if (!life)
        throw ProcessCancelledException();
    // `first` is what runs first and `software` stays as the fallback. `chosen` is set only when
    // the rewrite succeeded; otherwise the first run is already the software one and repeating it
    // would gain nothing.
    QStringList first = software;
    std::optional<QString> chosen;
    if (hardware) {
        if (const auto rewritten = HwEncoderRewrite::rewrite(software, *hardware)) {
            first = *rewritten;
            chosen = hardware;
        }
    }
    // Computed after the trim start may have moved, so that progress is measured against the range
    // ffmpeg really writes.
    const qint64 totalMs = outputTotalMs(config, duration);
    appLogger().info(QStringLiteral("[ConversionDS] Starting conversion for job ") + jobId);
    logArguments(ffmpeg, first);
    // A plain pointer, valid only while the datasource lives, which is why each await below is
    // followed by a test of `life` before it is used again.
    auto* runner = m_runner.get();
    std::optional<QString> failure = co_await runner->runFfmpeg(first, ffmpeg, jobId, totalMs, {}, events);
    if (!life)
        throw ProcessCancelledException();
    // Hardware encoders can refuse a file that software handles, so the same job is tried again
    // with the software arguments. The note in the job log tells the user why the conversion is
    // now slower.
    if (failure && chosen && !endsWithoutRetry(*failure)) {
        appLogger().warning(
            QStringLiteral("[ConversionDS] %1 failed for job %2 (%3) — falling back to software encoding")
                .arg(*chosen, jobId, *failure));
        runner->jobLog().append(jobId,
                                QStringLiteral("[kvl] ") + *chosen +
                                    QStringLiteral(" failed on this file. Re-encoding with the software "
                                                   "encoder, which is slower."));
        failure = co_await runner->runFfmpeg(software, ffmpeg, jobId, totalMs, {}, events);
        if (!life)
            throw ProcessCancelledException();
    }
    // The room was an estimate made before the copy, so a failure may mean that it was too small.
    // The plain arguments need no estimate.
    if (failure && roomy && !endsWithoutRetry(*failure)) {
        appLogger().warning(QStringLiteral("[ConversionDS] The copy with its header's room kept failed for job %1 "
                                           "(%2) — copying again with the header moved to the front")
                                .arg(jobId, *failure));
        runner->jobLog().append(jobId, QStringLiteral("[kvl] The room kept for the header did not suffice. "
                                                      "Copying again."));
        failure = co_await runner->runFfmpeg(unreserved, ffmpeg, jobId, totalMs, {}, events);
        if (!life)
            throw ProcessCancelledException();
    }
    if (failure && !endsWithoutRetry(*failure)) {
        // With no Balanced variant of the arguments there is nothing left to try, and the failure
        // stands.
        if (const auto balanced = balancedDenoiseFallback(first)) {
            appLogger().warning(QStringLiteral("[ConversionDS] Voice denoiser failed for job %1 (%2) — "
                                               "retrying with the Balanced denoiser")
                                    .arg(jobId, *failure));
            runner->jobLog().append(
                jobId, QStringLiteral("[kvl] The Voice engine failed on this file. Retrying with the "
                                      "Balanced engine."));
            failure = co_await runner->runFfmpeg(*balanced, ffmpeg, jobId, totalMs, {}, events);
            if (!life)
                throw ProcessCancelledException();
        }
    }
    reportOutcome(failure, outputPath, *events, QStringLiteral("Conversion"));
}

QCoro::Task<> ConversionDatasource::runTwoPasses(ConversionConfig config, QString inputPath, QString jobId,
                                                 QString outputPath, QString ffmpeg,
                                                 std::shared_ptr<ConversionEvents> events, qint64 totalMs) {
    const Lifetime life(this);
    // Each job gets a folder of its own, the X's being replaced by random characters, so the pass
    // logs of parallel jobs cannot overwrite each other.
    auto workspace = std::make_unique<QTemporaryDir>(
        QDir(m_services.paths->temporaryDirectory()).filePath(QStringLiteral("kvl_twopass_XXXXXX")));
    if (!workspace->isValid())
        throw AppException::storage(QStringLiteral("Could not create the pass workspace"), workspace->path());
    // Removal is left to `cleanUp`, where a failure can be seen and logged; the destructor of
    // `QTemporaryDir` would drop it silently.
    workspace->setAutoRemove(false);
    const auto cleanUp = [&workspace] {
        if (workspace && !workspace->remove())
            appLogger().debug(QStringLiteral("[ConversionDS] Could not clean up pass workspace: ") +
                              workspace->path());
        workspace.reset();
    };
    auto passing = runPasses(config, inputPath, jobId, outputPath,
                             QDir(workspace->path()).filePath(QStringLiteral("ffmpeg2pass")), ffmpeg, events, totalMs);
    // The exception is held back so that the folder is removed first; `dataOrThrow` below then
    // raises it again. Only locals and static functions are used after this await, so no test of
    // `life` is needed.
    const Caught<std::optional<QString>> passed = co_await caught(std::move(passing));
    cleanUp();
    const std::optional<QString> failure = std::move(passed).dataOrThrow();
    reportOutcome(failure, outputPath, *events, QStringLiteral("Conversion"));
}

QCoro::Task<std::optional<QString>> ConversionDatasource::runPasses(ConversionConfig config, QString inputPath,
                                                                    QString jobId, QString outputPath,
                                                                    QString passLog, QString ffmpeg,
                                                                    std::shared_ptr<ConversionEvents> events,
                                                                    qint64 totalMs) {
    const Lifetime life(this);
    // Both argument lists are built up front with the same `passLog`, through which the second
    // pass finds the statistics of the first.
    const QList<QStringList> passes = m_builder.buildTwoPassArgs(config, inputPath, outputPath, passLog);
    std::optional<QString> failure;
    const QString folder = QFileInfo(outputPath).absolutePath();
    // Passes count from 1 for logs and events, hence the `pass - 1` in the list. A failed first
    // pass ends the loop, as the second could not work without its log.
    for (int pass = 1; pass <= 2 && !failure; ++pass) {
        appLogger().info(
            QStringLiteral("[ConversionDS] Starting pass %1 for job %2").arg(pass).arg(jobId));
        appLogger().debug(QStringLiteral("[ConversionDS] Pass %1 args: %2 %3")
                              .arg(pass)
                              .arg(ffmpeg, passes[pass - 1].join(QLatin1Char(' '))));
        // Both runs feed one stream, so each event is recast as belonging to its pass; otherwise
        // the progress would start over with the second. `pass` is captured by value because the
        // loop variable changes.
        const auto half =
            events->mapped([pass](const ConversionProgress& event) { return event.asPassOfTwo(pass); });
        failure = co_await m_runner->runFfmpeg(passes[pass - 1], ffmpeg, jobId, totalMs, folder, half);
        if (!life)
            throw ProcessCancelledException();
    }
    co_return failure;
}

QCoro::Task<MediaInfo> ConversionDatasource::probeMediaInfo(QString path, std::optional<QString> jobId) {
    const Lifetime life(this);
    // Held locally for the same reason as in `begin`: the lookup may still be suspended when the
    // datasource goes.
    const auto tools = m_services.tools;
    const std::optional<QString> ffmpeg = co_await tools->ffmpegPath();
    if (!ffmpeg)
        throw PlainException(QStringLiteral("FFmpeg binary not found. Please install FFmpeg."));
    if (!life)
        throw ProcessCancelledException();
    appLogger().debug(QStringLiteral("[ConversionDS] Probing: ") + path);
    const QStringList arguments{QStringLiteral("-v"),
                                QStringLiteral("quiet"),
                                QStringLiteral("-print_format"),
                                QStringLiteral("json"),
                                QStringLiteral("-show_format"),
                                QStringLiteral("-show_streams"),
                                m_inputAliases.readable(path)};
    TextProcessResult result;
    // Only the timeout is reworded here. Other exceptions, a cancel among them, pass through
    // unchanged, which `probeQuietly` needs to tell a cancel from a failure.
    try {
        result = co_await m_runner->runTextProcess(arguments, ffprobePath(*ffmpeg),
                                                   QStringLiteral("ffprobe probe"), m_services.probeTimeout, jobId);
    } catch (const ConversionTimeoutError&) {
        throw PlainException(
            QStringLiteral("Media analysis timed out — the file may be too large, corrupt, or unsupported"));
    }
    if (result.exitCode != 0) {
        appLogger().error(QStringLiteral("[ConversionDS] ffprobe failed: ") + result.stderrText);
        throw PlainException(QStringLiteral("Failed to probe file: ") + result.stderrText.trimmed());
    }
    // Tested before parsing, so that silence from ffprobe gets a message of its own and not one
    // about malformed JSON.
    if (result.stdoutText.trimmed().isEmpty())
        throw PlainException(QStringLiteral("ffprobe returned empty output"));
    const Json probe = parseBoundedJson(result.stdoutText.toUtf8());
    // An array or a bare number is valid JSON too, but `fromProbe` is given only an object.
    if (!probe.is_object())
        throw PlainException(QStringLiteral("ffprobe output is not a JSON object"));
    // The result is made with the path the caller passed, not with the alias that ffprobe read.
    co_return MediaInfo::fromProbe(probe, path);
}

QCoro::Task<std::optional<QString>> ConversionDatasource::getOrExtractInputThumbnail(QString inputPath) {
    // The alias is looked up before the await, and nothing of the datasource is used after it.
    co_return co_await m_inputThumbnails->getOrExtract(m_inputAliases.readable(inputPath));
}

QCoro::Task<TrimSourceFacts> ConversionDatasource::probeTrimSource(QString ffmpegPath, QString inputPath,
                                                                   QString jobId, TrimRange trim) {
    const Lifetime life(this);
    TrimSourceFacts facts;
    // The movie header of an MP4 tells the keyframes without starting ffprobe.
    if (const std::optional<TrimKeyframes> keyframes = Mp4TrimKeyframes::read(inputPath, trim.startMs)) {
        facts = TrimSourceFacts::fromKeyframes(*keyframes, trim.startMs);
    } else {
        try {
            // The limit is a fixed 20 seconds here, apart from the configurable `probeTimeout` of
            // the full probe.
            const TextProcessResult result = co_await m_runner->runTextProcess(
                TrimSourceFacts::ffprobeArgs(inputPath, trim.startMs), ffprobePath(ffmpegPath),
                QStringLiteral("ffprobe trim source"), 20s, jobId);
            const JsonReading probe = readBoundedJson(result.stdoutText.toUtf8());
            // The exit code counts as well, since a failing ffprobe may still print JSON. If a
            // condition is not met, `facts` keeps its defaults and the conversion goes on without
            // knowledge of the source.
            if (result.exitCode == 0 && probe && probe.value.is_object()) {
                facts = TrimSourceFacts::fromProbe(probe.value, trim.startMs);
            } else {
                appLogger().debug(QStringLiteral("[ConversionDS] Trim source probe failed (exit %1): %2")
                                      .arg(result.exitCode)
                                      .arg(result.stderrText.trimmed()));
            }
        } catch (const ProcessCancelledException&) {
            // This has to stand before the catch-all, which would otherwise turn a cancel into a
            // mere failed probe and let the conversion start.
            throw;
        } catch (...) {
            appLogger().debug(QStringLiteral("[ConversionDS] Trim source probe failed: ") +
                              errorText(std::current_exception()));
        }
    }
    // A keyframe at or after the end leaves nothing to copy: for a trim of 5000 to 6000 ms, an
    // aligned start of 6000 is dropped. The bit depth is kept, since it still decides how the cut
    // is made.
    if (facts.alignedStartMs && *facts.alignedStartMs >= trim.endMs)
        facts = TrimSourceFacts{false, std::nullopt, facts.isHighBitDepth};
    // Covers both ways of reading the facts, and has to precede the use of `m_runner` below.
    if (!life)
        throw ProcessCancelledException();
    const QString description = describeTrim(facts);
    appLogger().info(QStringLiteral("[ConversionDS] Trim for job %1 %2").arg(jobId, description));
    // The job log gets a full sentence, such as "[kvl] Trim starts on a keyframe; copying."
    m_runner->jobLog().append(jobId, QStringLiteral("[kvl] Trim ") + description + QLatin1Char('.'));
    co_return facts;
}

} // namespace korvel

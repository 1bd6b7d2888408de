/*
 * Turns a MediaOutputPlan into a finished file with ffmpeg and returns it only after it has been
 * probed and checked against the plan. packageOutput loops over attempts: it settles an early copy
 * or calls runOutput, passes the file to probeAndVerify, and after a rejection gives up the
 * optional metadata or the hardware encoder before trying again. runOutput shares one WatchedRun
 * between the progress parser and the stall watchdog, and returns the stall flag beside the
 * process result. Facts about the plan and the encode go to stepStats when there is a download id.
 */
#include "features/media_output/data/media_output_service.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/media/device_playback.h"
#include "core/platform/timer_source.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_helper.h"
#include "features/media_output/data/engine_step_stats.h"
#include "features/media_output/data/h264_hardware_encoder.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/media_output/data/media_output_run.h"
#include "features/media_output/data/pending_probe.h"
#include "features/media_output/data/tool_run_failure.h"
#include "features/media_output/domain/media_output_progress.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <cmath>

namespace korvel {
namespace {

using namespace std::chrono_literals;

constexpr auto kWatchdogTick = 5s;
const QString kProgressPrefix = QStringLiteral("out_time_us=");

// Shared by the progress parser and the watchdog of one encoding run.
struct WatchedRun {
    std::optional<qint64> downloadId;
    std::optional<double> durationSeconds;
    QElapsedTimer started;
    // Starts below zero so that a first report of 0 still counts as progress.
    qint64 lastOutUs = -1;
    // Set by the parser and taken back by the tick that sees it, so it covers the time between two
    // ticks.
    bool progressed = false;
    // Tells a run killed by the watchdog from one that ffmpeg ended itself.
    bool stalled = false;
    std::unique_ptr<TimerSource::Handle> watchdog;
    Microseconds idle{0};
    // Turns null when the QProcess is destroyed, so a late tick cannot kill through a dangling
    // pointer.
    QPointer<QProcess> process;
};

// Cover art is listed by ffprobe as a video stream too, hence the test for attached pictures.
bool isVideoMapping(const MediaOutputMapping& m) {
    return m.stream.codecType == QStringLiteral("video") && !m.stream.attachedPicture;
}

} // namespace

QCoro::Task<ProcessResult> MediaOutputService::runFfmpeg(QStringList arguments, FfmpegRunOptions options) {
    // The coroutine frame holds the service across suspensions, since a bare this would not keep
    // it alive. The service must therefore be owned by a shared_ptr.
    auto self = shared_from_this();
    // Progress arrives on stdout as key=value lines, and -nostats keeps the running status line
    // out of stderr. Without a listener neither is asked for.
    if (options.onStdoutLine)
        arguments =
            QStringList{QStringLiteral("-progress"), QStringLiteral("pipe:1"), QStringLiteral("-nostats")} +
            arguments;
    ProcessTimeoutRunOptions run;
    run.cancellation = m_cancelSignal;
    run.onStdoutLine = options.onStdoutLine;
    run.onStarted = options.onStarted;
    run.lowerPriority = options.lowerPriority;
    co_return co_await ProcessHelper::runDirectWithTimeout(m_ffmpegPath, arguments, m_options.processTimeout,
                                                           std::move(run));
}

QCoro::Task<std::pair<ProcessResult, bool>>
MediaOutputService::runOutput(QStringList arguments, MediaOutputPlan plan, std::optional<QString> encoder) {
    auto self = shared_from_this();
    // A pure copy has no progress reports and no watchdog, so it never counts as stalled.
    if (!plan.encodes()) {
        ProcessResult result = co_await runFfmpeg(arguments);
        co_return std::make_pair(std::move(result), false);
    }
    const auto state = std::make_shared<WatchedRun>();
    state->downloadId = downloadId();
    state->durationSeconds = plan.durationSeconds();
    state->started.start();
    // The callbacks hold the state weakly because the state itself holds the watchdog handle; a
    // strong capture in the tick could keep both alive after the run.
    const std::weak_ptr<WatchedRun> weak = state;
    const std::shared_ptr<MediaOutputProgress> progress = m_environment.progress;

    FfmpegRunOptions options;
    options.lowerPriority = true;
    options.onStdoutLine = [weak, progress, encoder](const QString& line) {
        const auto run = weak.lock();
        if (!run || !line.startsWith(kProgressPrefix))
            return;
        bool ok = false;
        const qint64 value = line.mid(kProgressPrefix.size()).trimmed().toLongLong(&ok);
        // Values that are not numbers, or that do not move past the highest one so far, are no
        // sign of life and leave the watchdog counting.
        if (!ok || value <= run->lastOutUs)
            return;
        run->lastOutUs = value;
        run->progressed = true;
        // The last argument is the share done: 30000000 µs of a 120 s plan gives 0.25. An unknown
        // or zero duration would leave nothing to divide by, so nothing is reported.
        if (progress && run->downloadId && run->durationSeconds && *run->durationSeconds > 0) {
            progress->report(*run->downloadId, Microseconds(run->started.nsecsElapsed() / 1000), encoder,
                             double(value) / (*run->durationSeconds * 1'000'000.0));
        }
    };
    // An unset encoder means the software encode, which gets no stall watch and is bounded by the
    // process timeout alone.
    if (encoder && m_environment.timers) {
        const std::shared_ptr<TimerSource> timers = m_environment.timers;
        options.onStarted = [weak, timers](QProcess& process) {
            const auto run = weak.lock();
            if (!run)
                return;
            run->process = &process;
            run->watchdog = timers->periodic(kWatchdogTick, [weak] {
                const auto watched = weak.lock();
                // The handle is used below, so a tick that came before it was stored does nothing.
                if (!watched || !watched->watchdog)
                    return;
                if (watched->durationSeconds && *watched->durationSeconds > 0 && watched->lastOutUs >= 0) {
                    // The end counts as reached within 1 % of the duration, but at most 1 s early:
                    // a 50 s plan from 49.5 s on, a 600 s plan from 599 s on.
                    const double durationUs = *watched->durationSeconds * 1'000'000.0;
                    const double tolerance = std::min(durationUs / 100.0, 1'000'000.0);
                    if (double(watched->lastOutUs) >= durationUs - tolerance) {
                        // The encode reached its end; finishing may take as long as it needs.
                        watched->watchdog->cancel();
                        return;
                    }
                }
                if (watched->progressed) {
                    watched->progressed = false;
                    watched->idle = Microseconds(0);
                    return;
                }
                // Idle time grows in whole ticks from the start of the process, so an encoder that
                // never reports anything is caught as well. The limit has to be exceeded, not just
                // met.
                watched->idle += kWatchdogTick;
                if (watched->idle > kStallTimeout) {
                    // The flag is set before the kill so that runOutput finds it once the process
                    // has ended.
                    watched->stalled = true;
                    watched->watchdog->cancel();
                    if (watched->process)
                        watched->process->kill();
                }
            });
        };
    }
    // Exceptions are held back until the watchdog is cancelled; dataOrThrow then raises them
    // again.
    const Caught<ProcessResult> result = co_await caught(runFfmpeg(arguments, std::move(options)));
    if (state->watchdog)
        state->watchdog->cancel();
    co_return std::make_pair(result.dataOrThrow(), state->stalled);
}

// Starts ffprobe while the output is still being written, which is why its limit adds the whole
// process timeout to the usual probe limit. A null result is fine for the caller: probeFinished
// then probes the finished file.
std::unique_ptr<PendingProbe> MediaOutputService::startOutputProbe(const MediaOutputPlan& plan,
                                                                   const QString& outputPath) {
    std::unique_ptr<PendingProbe> pending = PendingProbe::start(
        m_ffprobePath, outputProbeArguments(plan), m_options.processTimeout + kProbeTimeout, m_cancelSignal);
    if (pending)
        pending->handOverOnClose(outputPath);
    return pending;
}

// Each pass returns, throws, or gives up either the metadata or the encoder. As both can be given
// up only once, there are at most three attempts, and the last one throws whatever goes wrong.
QCoro::Task<MediaOutputSource>
MediaOutputService::packageOutput(MediaOutputPlan plan, QString outputPath,
                                  std::shared_ptr<MediaOutputVerification> verification, QStringList inputs,
                                  std::unique_ptr<EarlyCopy> early, bool withMetadata) {
    auto self = shared_from_this();
    const std::optional<qint64> id = downloadId();
    // The destructor clears the progress entry on every way out, exceptions included.
    struct ClearProgress {
        std::shared_ptr<MediaOutputProgress> progress;
        std::optional<qint64> id;
        ~ClearProgress() {
            if (progress && id)
                progress->clear(*id);
        }
    } clearProgress{m_environment.progress, id};

    // Stays unset for the software encode, which the facts record as libx264.
    std::optional<QString> encoder;
    if (plan.encodesH264() && m_environment.h264Encoder)
        encoder = co_await m_environment.h264Encoder->resolve(m_ffmpegPath);
    checkCancellation();
    bool fallback = false;
    const QList<MediaOutputMapping> media = plan.mediaMappings();
    const bool encodesVideo = std::any_of(media.begin(), media.end(), [](const MediaOutputMapping& m) {
        return isVideoMapping(m) && m.codec != QStringLiteral("copy");
    });
    while (true) {
        // Written on every pass, so that after a fallback the encoder now in use is recorded.
        if (id && encodesVideo && m_environment.stepStats) {
            Json facts = Json::object();
            facts["encoder_used"] = encoder.value_or(QStringLiteral("libx264")).toStdString();
            m_environment.stepStats->recordOutput(*id, facts);
        }
        // Restarted on every pass, so the recorded time leaves out rejected attempts. It is read
        // after the check and includes it.
        QElapsedTimer attempt;
        attempt.start();
        const QStringList arguments = withMetadata ? plan.argumentsWithMetadata(outputPath)
                                                   : plan.arguments(outputPath, encoder, false);
        std::unique_ptr<PendingProbe> pending;
        std::optional<ProcessResult> copied;
        // If settling the early copy yields a result, it stands in for an ffmpeg run; otherwise
        // this pass runs the arguments itself.
        if (early)
            copied = co_await settleEarlyCopy(std::move(early), arguments, pending);
        // A copy takes about as long as reading and writing the file: the
        // probe of its output loads meanwhile instead of after it.
        if (!copied && !plan.encodes())
            pending = startOutputProbe(plan, outputPath);
        std::pair<ProcessResult, bool> outcome;
        if (copied)
            outcome = {std::move(*copied), false};
        else
            outcome = co_await runOutput(arguments, plan, encoder);
        const auto& [result, stalled] = outcome;
        // Comes before the exit code is read, so that a cancelled run is not held against the
        // encoder or the metadata.
        checkCancellation();
        std::optional<StateError> rejected;
        std::optional<QString> metadataDropped;
        // Tested before the exit code, because a killed process may also report a failure. A stall
        // retires the encoder, where a plain failure is only recorded.
        if (stalled && encoder) {
            rejected = StateError(*encoder + QStringLiteral(" made no progress for ") +
                                  QString::number(kStallTimeout.count()) + QStringLiteral(" s"));
            if (m_environment.h264Encoder)
                m_environment.h264Encoder->retire(*encoder);
        } else if (result.exitCode != 0) {
            const StateError error =
                ToolRunFailure::of(QStringLiteral("Media output processing failed"), result);
            // Another attempt would need the same space, so a full disk ends the packaging and
            // blames nobody.
            if (ToolRunFailure::isDiskFull(error))
                throw error;
            // While metadata is in play it is suspected first, and the encoder gets no failure
            // recorded.
            if (withMetadata) {
                metadataDropped =
                    ToolRunFailure::of(QStringLiteral("Media packaging failed"), result).message();
            } else {
                // Neither metadata nor a hardware encoder is left to give up.
                if (!encoder)
                    throw error;
                if (m_environment.h264Encoder)
                    m_environment.h264Encoder->recordFailure(*encoder);
                rejected = error;
            }
        }
        if (!rejected && !metadataDropped) {
            verification->verifying();
            auto checking = probeAndVerify(plan, outputPath, std::move(pending));
            Caught<MediaOutputSource> checked = co_await caught(std::move(checking));
            if (checked.isSuccess()) {
                // Facts are kept for accepted encodes only; copies record none here.
                if (id && plan.encodes() && m_environment.stepStats) {
                    m_environment.stepStats->recordOutput(
                        *id, encodeFacts(fallback, encoder, inputs, outputPath, plan,
                                         std::chrono::milliseconds(attempt.elapsed())));
                }
                co_return std::move(checked).dataOrThrow();
            }
            // Metadata whose output does not verify is dropped and the copy
            // made again; a rejected output of a hardware encoder falls back
            // to software; anything else ends the packaging.
            const std::optional<StateError> error = errorAs<StateError>(checked.exceptionOrNull());
            if (error && ToolRunFailure::isDiskFull(*error))
                std::rethrow_exception(checked.exceptionOrNull());
            // If no reason is set here, the failure goes on to the encoder rule below.
            if (withMetadata)
                metadataDropped = unverifiedReason(checked.exceptionOrNull());
            if (!metadataDropped) {
                // Only a StateError from a hardware encoder earns another attempt; other errors
                // keep their type for the caller.
                if (!error || !encoder)
                    std::rethrow_exception(checked.exceptionOrNull());
                if (m_environment.h264Encoder)
                    m_environment.h264Encoder->recordFailure(*encoder);
                rejected = error;
            }
        }
        // The next attempt writes to the same path and must not find the rejected file there.
        QFile::remove(outputPath);
        if (metadataDropped) {
            warn(QStringLiteral("Optional embeds dropped: ") + *metadataDropped);
            // The encoder is kept, as only the metadata was blamed.
            withMetadata = false;
            continue;
        }
        // encoder is set here, because every branch that fills rejected has tested it first.
        warn(QStringLiteral("[MediaOutput] ") + *encoder + QStringLiteral(" output rejected: ") +
             rejected->message());
        fallback = true;
        encoder.reset();
    }
}

QCoro::Task<MediaOutputSource> MediaOutputService::probeAndVerify(MediaOutputPlan plan, QString outputPath,
                                                                  std::unique_ptr<PendingProbe> pending) {
    auto self = shared_from_this();
    MediaOutputSource output = co_await probeFinished(outputPath, std::move(pending));
    co_await verifyOutput(plan, output);
    co_return output;
}

// Needs both a download id and stepStats, otherwise nothing is recorded. Only the first real video
// mapping is described, and encoder_used is that mapping's codec, so copied video reads "copy".
void MediaOutputService::recordPlan(const MediaOutputPlan& plan) {
    const std::optional<qint64> id = downloadId();
    if (!id || !m_environment.stepStats)
        return;
    Json facts = Json::object();
    facts["output_tuple"] = plan.playbackTuple ? Json(plan.playbackTuple->id().toStdString()) : Json(nullptr);
    for (const MediaOutputMapping& m : plan.mediaMappings()) {
        if (!isVideoMapping(m))
            continue;
        facts["encoder_used"] = m.codec.toStdString();
        facts["source_vcodec"] = m.stream.codecName.toStdString();
        facts["source_height"] = m.stream.height ? Json(*m.stream.height) : Json(nullptr);
        // Rounded to whole frames, 29.97 to 30. Infinite or NaN rates have no usable integer value
        // and are left out.
        if (m.stream.averageFrameRate && std::isfinite(*m.stream.averageFrameRate))
            facts["source_fps"] = std::llround(*m.stream.averageFrameRate);
        break;
    }
    const std::shared_ptr<DevicePlayback>& device = m_environment.devicePlayback;
    // What the device can play is recorded only for a Windows tuple, and only once it has been
    // measured.
    if (plan.playbackTuple && plan.playbackTuple->target == PlaybackPlatformTarget::windows && device &&
        device->measured()) {
        const DevicePlaybackSupport& support = device->current();
        Json playback = Json::object();
        playback["mf"] = support.mediaFoundation;
        playback["vp9_player"] = support.vp9Player;
        playback["vp9_gpu"] = support.vp9GpuUhd;
        playback["av1_player"] = support.av1Player;
        playback["av1_gpu_8k"] = support.av1Gpu8k;
        if (device->probeMilliseconds())
            playback["probe_ms"] = *device->probeMilliseconds();
        facts["device_playback"] = playback;
    }
    m_environment.stepStats->recordOutput(*id, facts);
}

} // namespace korvel

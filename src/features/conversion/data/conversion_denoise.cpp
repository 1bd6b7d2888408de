/*
 * Removes noise from the sound of a media file in three child process runs: ffmpeg extracts the
 * audio to a WAV, an external engine writes a cleaned WAV, and ffmpeg muxes that with the picture
 * of the input. The entry coroutine looks up both tools and hands over to the step coroutine
 * through beginReported. The steps share a workspace folder tied to the job id and one events
 * object, and their progress is squeezed into consecutive bands so that the listener sees a single
 * rising value. After a suspension the code checks that the datasource still exists before it
 * touches members again.
 */
#include "features/conversion/data/conversion_datasource.h"

#include "core/errors/conversion_disk_full.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/platform/path_service.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/process_errors.h"
#include "features/conversion/data/conversion_events.h"
#include "features/conversion/data/conversion_process_runner.h"
#include "features/conversion/data/deep_filter_service.h"
#include "features/conversion/data/job_workspace.h"
#include "features/conversion/domain/ffmpeg_number_format.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cmath>

namespace korvel {

namespace {

// An ffmpeg event of one step as a share of the whole run.
std::function<ConversionProgress(const ConversionProgress&)> band(double from, double to) {
    // With band(0.65, 1.0) an event at 0.5 becomes 0.65 + 0.5 * 0.35 = 0.825. The clamp keeps a
    // step that overshoots its expected length out of the next band. Fields other than progress
    // and speed fall back to their defaults.
    return [from, to](const ConversionProgress& event) {
        ConversionProgress scaled;
        scaled.progress = from + std::clamp(event.progress, 0.0, 1.0) * (to - from);
        scaled.speed = event.speed;
        return scaled;
    };
}

ConversionProgress at(double progress) {
    ConversionProgress event;
    event.progress = progress;
    return event;
}

// The encoder each container takes for the cleaned sound.
QStringList audioEncoderFor(OutputFormat format) {
    // The choice follows the container and not the audio codec of the config. WebM takes Opus
    // because it does not accept AAC; the lossless formats need no bitrate; whatever is not listed
    // gets AAC.
    switch (format) {
    case OutputFormat::mp3:
        return {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("192k")};
    case OutputFormat::flac:
        return {QStringLiteral("-c:a"), QStringLiteral("flac")};
    case OutputFormat::wav:
        return {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")};
    case OutputFormat::webm:
    case OutputFormat::ogg:
    case OutputFormat::opus:
        return {QStringLiteral("-c:a"), QStringLiteral("libopus"), QStringLiteral("-b:a"), QStringLiteral("192k")};
    default:
        return {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("192k")};
    }
}

} // namespace

// The order of the two inputs matters: the original is input 0 and the cleaned WAV input 1, and
// the stream names in the filter and the maps rely on it.
QStringList ConversionDatasource::buildDenoiseMuxArgs(const ConversionConfig& config, const QString& inputPath,
                                                      const QString& enhancedPath, bool keepVideo,
                                                      const QString& outputPath) {
    const double asked = config.deepFilterMix.value_or(1.0);
    // NaN has to be caught first, because std::clamp would hand it through unchanged. A missing or
    // NaN mix means the cleaned sound alone.
    const double mix = std::isnan(asked) ? 1.0 : std::clamp(asked, 0.0, 1.0);
    QStringList args{QStringLiteral("-y"), QStringLiteral("-i"), inputPath, QStringLiteral("-i"), enhancedPath};
    // A mix of 0.7 plays the cleaned sound at 0.7 and the original at 0.3. The two volumes add up
    // to 1, so amix must not normalize them again. Both legs are brought to 48 kHz stereo first so
    // that they match. From 0.99 up the original would hardly be heard, and the cleaned track is
    // mapped directly.
    if (mix < 0.99) {
        args << QStringLiteral("-filter_complex")
             << QStringLiteral("[1:a]aformat=sample_rates=48000:channel_layouts=stereo[e];"
                               "[0:a]aformat=sample_rates=48000:channel_layouts=stereo[o];"
                               "[e]volume=%1[ew];[o]volume=%2[ow];[ew][ow]amix=inputs=2:normalize=0[a]")
                    .arg(ffmpeg_format::fixed(mix, 3), ffmpeg_format::fixed(1.0 - mix, 3))
             << QStringLiteral("-map") << QStringLiteral("[a]");
    } else {
        args << QStringLiteral("-map") << QStringLiteral("1:a");
    }
    // Explicit maps turn off ffmpeg's own choice of streams, so the picture has to be named to
    // survive. Mapping 0:v from an input without video would make ffmpeg fail, hence the flag.
    if (keepVideo)
        args << QStringLiteral("-map") << QStringLiteral("0:v") << QStringLiteral("-c:v") << QStringLiteral("copy");
    args << audioEncoderFor(config.outputFormat);
    // Moves the index to the front of the file, so that playback can begin before the whole file
    // has been loaded.
    if (config.outputFormat == OutputFormat::mp4 || config.outputFormat == OutputFormat::mov ||
        config.outputFormat == OutputFormat::m4a)
        args << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    args << outputPath;
    return args;
}

QCoro::Task<> ConversionDatasource::denoiseWithDeepFilter(ConversionConfig config, Duration duration,
                                                          QString inputPath, QString jobId, QString outputPath,
                                                          std::shared_ptr<ConversionEvents> events) {
    // Taken before the first suspension, because the datasource may be destroyed while this
    // coroutine waits.
    const Lifetime life(this);
    const auto tools = m_services.tools;
    const auto deepFilter = m_services.deepFilter;
    const std::optional<QString> found = co_await tools->ffmpegPath();
    if (!life)
        co_return;
    // Only the engine the service installed and still trusts runs, whatever
    // path the job names.
    std::optional<QString> engine;
    if (found && deepFilter && config.deepFilterPath && QFileInfo(*config.deepFilterPath).isFile())
        engine = co_await deepFilter->existingPath();
    if (!life)
        co_return;
    // If both tools are missing, FFmpeg is the one named. The run has not reached beginReported
    // yet, so it must call end() itself; otherwise a stop() on these events would keep waiting.
    if (!found || !engine) {
        events->emitEvent(ConversionProgress::failed(found ? QStringLiteral("AI engine is not installed")
                                                           : QStringLiteral("FFmpeg binary not found")));
        events->end();
        co_return;
    }
    // The lambda captures by value, so its arguments stay valid whenever beginReported calls it
    // with the ffmpeg path.
    auto running = beginReported(
        jobId, events, QStringLiteral("[ConversionDS] DeepFilter error for job ") + jobId,
        QStringLiteral("AI denoise error: "),
        [this, config, duration, inputPath, jobId, outputPath, engine = *engine, events](QString ffmpeg) {
            return runDeepFilter(m_inputAliases.readableInputs(config), duration, m_inputAliases.readable(inputPath),
                                 jobId, outputPath, ffmpeg, engine, events);
        });
    co_await std::move(running);
}

// Progress is laid out as 0 to 0.25 for the extraction, 0.32 to 0.64 for the engine and 0.65 to 1
// for the mux. Expected failures become a failed event and a normal return, while a vanished
// datasource is signalled with ProcessCancelledException.
QCoro::Task<> ConversionDatasource::runDeepFilter(ConversionConfig config, Duration duration, QString inputPath,
                                                  QString jobId, QString outputPath, QString ffmpeg,
                                                  QString engine, std::shared_ptr<ConversionEvents> events) {
    const Lifetime life(this);
    qint64 totalMs = duration ? duration->count() : 0;
    // With the length known, the probe only says whether there is a picture
    // to keep, which the mux is the first to need: it runs beside the
    // extraction, outside the job's children, and is awaited before the run
    // goes on or ends.
    auto probing = probeQuietly(inputPath, totalMs < 1 ? std::optional<QString>(jobId) : std::nullopt,
                                QStringLiteral("[ConversionDS] Could not probe denoise input: "));
    std::optional<MediaInfo> info;
    bool probed = false;
    // The length is needed to scale the progress, so an unknown one is worth waiting for. If the
    // probe finds none either, totalMs stays 0 and the run goes on without an estimate.
    if (totalMs < 1) {
        info = co_await std::move(probing);
        probed = true;
        if (!life)
            throw ProcessCancelledException();
        totalMs = info && info->duration ? info->duration->count() : 0;
    }
    const JobWorkspace workspace(m_services.paths->temporaryDirectory(), jobId);
    const QString wav = workspace.filePath(QStringLiteral("in.wav"));
    // The engine's result carries the same file name as its input, so it gets a folder of its own
    // instead of colliding with in.wav.
    const QString outFolder = workspace.filePath(QStringLiteral("out"));
    QDir().mkpath(outFolder);
    const QStringList extraction{QStringLiteral("-y"),     QStringLiteral("-i"),      inputPath,
                                         QStringLiteral("-vn"),    QStringLiteral("-ac"),     QStringLiteral("2"),
                                         QStringLiteral("-ar"),    QStringLiteral("48000"),   QStringLiteral("-c:a"),
                                         QStringLiteral("pcm_s16le"), wav};
    std::optional<QString> failure =
        co_await m_runner->runFfmpeg(extraction, ffmpeg, jobId, totalMs, {}, events->mapped(band(0.0, 0.25)));
    if (!life)
        throw ProcessCancelledException();
    if (!probed) {
        info = co_await std::move(probing);
        if (!life)
            throw ProcessCancelledException();
    }
    // A failed probe leaves info empty and counts as no picture, so the output then holds sound
    // alone.
    const bool keepVideo = info && info->hasVideo && !config.isAudioOnly();
    if (failure) {
        events->emitEvent(ConversionProgress::failed(*failure));
        co_return;
    }
    if (!QFileInfo(wav).isFile()) {
        events->emitEvent(ConversionProgress::failed(QStringLiteral("Could not read the audio track")));
        co_return;
    }
    m_runner->jobLog().append(jobId, QStringLiteral("[DeepFilter] enhancing audio") + QChar(0x2026));
    events->emitEvent(at(0.32));
    // The engine is assumed to need a third of the playing time: a 90 s track gives 30000 ms, and
    // after 15 s the tick reports 0.32 + 0.32 * 0.5 = 0.48. A slower engine is held at 0.64, just
    // below the next step. With an unknown length there is no tick.
    const qint64 expectedMs = totalMs > 0 ? qRound64(double(totalMs) / 3.0) : 0;
    // The tick refers to this timer by reference, so it must stay alive until runEngine has
    // finished.
    QElapsedTimer started;
    started.start();
    EngineRunHooks hooks;
    if (expectedMs > 0)
        hooks.tick = [&started, expectedMs, events] {
            events->emitEvent(at(0.32 + 0.32 * std::clamp(double(started.elapsed()) / double(expectedMs), 0.0, 1.0)));
        };
    const QStringList engineArgs{QStringLiteral("-D"), QStringLiteral("-o"), outFolder, wav};
    const std::optional<QString> anyFolder;
    // This is the object that stop() cancels, so the engine run can learn that the listener has
    // gone.
    const auto leaving = events->leaving();
    const EngineRunResult result = co_await m_runner->runEngine(engine, engineArgs, jobId, anyFolder, leaving, hooks);
    if (!life)
        throw ProcessCancelledException();
    m_runner->jobLog().append(jobId, result.stdoutText);
    m_runner->jobLog().append(jobId, result.stderrText);
    const QString enhanced = QDir(outFolder).filePath(QStringLiteral("in.wav"));
    // Tested before the exit code, so that a stopped engine is reported as cancelled and not as a
    // failed denoise.
    if (result.cancelled) {
        events->emitEvent(ConversionProgress::failed(QStringLiteral("Cancelled")));
        co_return;
    }
    // Exit code 0 without an enhanced file is a failure too. A full disk is recognized from either
    // output stream and then replaces the general message.
    if (result.exitCode != 0 || !QFileInfo(enhanced).isFile()) {
        const bool full = ConversionDiskFull::matches(result.stderrText) || ConversionDiskFull::matches(result.stdoutText);
        events->emitEvent(ConversionProgress::failed(
            full ? ConversionDiskFull::message()
                 : QStringLiteral("AI denoise failed (engine exit %1)").arg(result.exitCode)));
        co_return;
    }
    events->emitEvent(at(0.65));
    failure = co_await m_runner->runFfmpeg(buildDenoiseMuxArgs(config, inputPath, enhanced, keepVideo, outputPath),
                                           ffmpeg, jobId, totalMs, {}, events->mapped(band(0.65, 1.0)));
    if (!life)
        throw ProcessCancelledException();
    reportOutcome(failure, outputPath, *events, std::nullopt);
}

} // namespace korvel

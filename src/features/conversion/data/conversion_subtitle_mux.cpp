/*
 * Adds subtitle tracks to a media file by running ffmpeg once. muxSubtitleTracks refuses requests
 * that cannot work before any job begins, then lets beginReported supply the ffmpeg path and
 * report errors under the given labels. runSubtitleMux settles the total length, builds the
 * arguments, runs ffmpeg and reports the outcome itself. Each checks that the datasource still
 * exists after awaiting and before using members.
 */
#include "features/conversion/data/conversion_datasource.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/process_errors.h"
#include "features/conversion/data/conversion_events.h"
#include "features/conversion/data/conversion_process_runner.h"
#include "features/conversion/domain/subtitle_mux_arguments.h"

#include <QFileInfo>

namespace korvel {

QCoro::Task<> ConversionDatasource::muxSubtitleTracks(ConversionConfig config, Duration duration,
                                                      QString inputPath, QString jobId, QString outputPath,
                                                      std::shared_ptr<ConversionEvents> events) {
    const Lifetime life(this);
    const auto tools = m_services.tools;
    const std::optional<QString> found = co_await tools->ffmpegPath();
    if (!life)
        co_return;
    // The order matters: the file check dereferences the track list, so its presence must be
    // tested first. Tracks that carry no file path are passed over by that check.
    std::optional<QString> refusal;
    if (!found)
        refusal = QStringLiteral("FFmpeg binary not found");
    else if (!config.subtitleTracks)
        refusal = QStringLiteral("No subtitle tracks specified");
    else if (std::any_of(config.subtitleTracks->begin(), config.subtitleTracks->end(),
                         [](const SubtitleTrackSpec& track) {
                             return track.filePath && !QFileInfo(*track.filePath).isFile();
                         }))
        refusal = QStringLiteral("A subtitle file is missing");
    // The job has not begun yet, so the failure is sent and the events are ended right here.
    if (refusal) {
        events->emitEvent(ConversionProgress::failed(*refusal));
        events->end();
        co_return;
    }
    // The path found above only proves that ffmpeg exists; the run uses the one handed to the
    // lambda. Input paths are made readable when the lambda is called, while the output path stays
    // as given.
    auto running = beginReported(
        jobId, events, QStringLiteral("[ConversionDS] Subtitle mux error for ") + jobId,
        QStringLiteral("Subtitle mux error: "),
        [this, config, duration, inputPath, jobId, outputPath, events](QString ffmpeg) {
            return runSubtitleMux(m_inputAliases.readableInputs(config), duration, m_inputAliases.readable(inputPath),
                                  jobId, outputPath, ffmpeg, events);
        });
    co_await std::move(running);
}

QCoro::Task<> ConversionDatasource::runSubtitleMux(ConversionConfig config, Duration duration,
                                                   QString inputPath, QString jobId, QString outputPath,
                                                   QString ffmpeg, std::shared_ptr<ConversionEvents> events) {
    const Lifetime life(this);
    qint64 totalMs = duration ? duration->count() : 0;
    // Unlike in a split, a given duration of zero counts as unknown and is probed for. If the
    // probe has no answer, the total stays 0 and the mux still runs.
    if (totalMs < 1) {
        const std::optional<MediaInfo> info = co_await probeQuietly(inputPath, jobId, QString());
        if (!life)
            throw ProcessCancelledException();
        totalMs = info && info->duration ? info->duration->count() : 0;
    }
    // Dereferenced without a check because muxSubtitleTracks has already refused a config without
    // tracks.
    const QList<SubtitleTrackSpec> tracks = *config.subtitleTracks;
    const QStringList arguments = buildSubtitleMuxArgs(config, tracks, inputPath, outputPath);
    appLogger().info(QStringLiteral("[ConversionDS] Muxing %1 subtitle track(s) for %2").arg(tracks.size()).arg(jobId));
    logArguments(ffmpeg, arguments);
    const std::optional<QString> failure =
        co_await m_runner->runFfmpeg(arguments, ffmpeg, jobId, totalMs, {}, events);
    if (!life)
        throw ProcessCancelledException();
    reportOutcome(failure, outputPath, *events, std::nullopt);
}

} // namespace korvel

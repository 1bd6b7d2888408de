/*
 * Declares the abstract boundary between callers and the conversion engine, with calls in three
 * styles. Long operations take a sink and hand back a shared run, single-result queries are
 * coroutines the caller awaits, and log access and cancelling are plain synchronous calls. The job
 * id ties the styles together: the id given when an operation starts is the one later passed to
 * read its log or cancel it, so ids must be distinct among jobs that overlap.
 */
#pragma once

#include "features/conversion/data/conversion_events.h"
#include "features/conversion/domain/conversion_job.h"
#include "features/conversion/domain/media_info.h"

#include <QCoroTask>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

namespace korvel {

// The conversion engine as the queue and the studio reach it. Each
// operation with progress starts at once and reports to the sink until it
// ends or the returned run is stopped.
class ConversionRepository {
public:
    using Duration = std::optional<std::chrono::milliseconds>;
    // Virtual, so that deleting an implementation through a pointer to this interface runs the
    // implementation's own destructor.
    virtual ~ConversionRepository() = default;

    virtual std::shared_ptr<ConversionRun> convertFile(const ConversionJob& job, ConversionSink sink) = 0;
    virtual std::shared_ptr<ConversionRun> stabilizeFile(const ConversionJob& job, ConversionSink sink) = 0;
    virtual std::shared_ptr<ConversionRun> concatFiles(const ConversionConfig& config,
                                                       const QStringList& inputPaths, const QString& jobId,
                                                       const QString& outputPath, Duration duration,
                                                       ConversionSink sink) = 0;
    virtual std::shared_ptr<ConversionRun>
    concatWithTransitions(const ConversionConfig& config, const QStringList& inputPaths, const QString& jobId,
                          const QString& outputPath, double transitionSeconds, ConversionSink sink) = 0;
    // The place of duration differs between these calls: concatFiles takes it after the paths,
    // this one before them. The three strings that follow share one type, so swapping the input
    // path, job id and output path still compiles.
    virtual std::shared_ptr<ConversionRun>
    denoiseWithDeepFilter(const ConversionConfig& config, Duration duration, const QString& inputPath,
                          const QString& jobId, const QString& outputPath, ConversionSink sink) = 0;
    virtual std::shared_ptr<ConversionRun> muxSubtitleTracks(const ConversionConfig& config,
                                                             Duration duration, const QString& inputPath,
                                                             const QString& jobId, const QString& outputPath,
                                                             ConversionSink sink) = 0;
    // Takes a folder where the other operations take an output file. The interval is in whole
    // seconds and must be at least 1.
    virtual std::shared_ptr<ConversionRun> splitVideo(Duration duration, const QString& inputPath,
                                                      qint64 segmentSeconds, const QString& jobId,
                                                      const QString& outputFolder, bool asFrames,
                                                      std::optional<QString> imageExt,
                                                      ConversionSink sink) = 0;

    // The coroutines take their strings by value. A reference parameter could dangle once the
    // coroutine suspends and the caller's temporary is gone, so keep it that way in overrides.
    virtual QCoro::Task<std::optional<QString>> extractSubtitles(QString inputPath, QString jobId,
                                                                 QString outputPath, qint64 trackIndex) = 0;
    virtual QCoro::Task<std::optional<QString>> extractThumbnail(QString inputPath, QString jobId,
                                                                 QString outputPath, double seconds) = 0;
    virtual QCoro::Task<MediaInfo> probeFile(QString path) = 0;
    // A small still of the input for previews, none when there is none.
    virtual QCoro::Task<std::optional<QString>> getOrExtractInputThumbnail(QString inputPath) = 0;

    virtual std::optional<QString> getJobLog(const QString& jobId) const = 0;
    virtual void appendJobLog(const QString& jobId, const QString& line) = 0;
    virtual void clearJobLog(const QString& jobId) = 0;
    // Stops the job's starting or running child; synchronous.
    virtual void cancelConversion(const QString& jobId) = 0;
};

} // namespace korvel

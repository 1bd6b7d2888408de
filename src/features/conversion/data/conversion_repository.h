#pragma once

#include "features/conversion/domain/conversion_job.h"

#include <QCoroTask>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// One event of an engine run: progress, or its end with an error text or
// with completion.
struct ConversionProgress {
    double progress = 0;
    std::optional<QString> speed;
    std::optional<std::chrono::seconds> eta;
    std::optional<qint64> outputSize;
    std::optional<QString> error;
    bool isComplete = false;
};

// The engine run of one job, as its subscriber holds it.
class ConversionRun {
public:
    virtual ~ConversionRun() = default;
    // Ends the process and returns once it has exited.
    virtual QCoro::Task<> stop() = 0;
    // Whether the process has exited (or never started).
    virtual bool hasEnded() const = 0;
};

// The conversion engine: runs ffmpeg for jobs and keeps each job's tool log.
class ConversionRepository {
public:
    using Sink = std::function<void(const ConversionProgress&)>;
    virtual ~ConversionRepository() = default;

    // A run with progress; the sink hears progress events, then one event
    // with an error or with completion, unless the run is stopped.
    virtual std::shared_ptr<ConversionRun> start(const ConversionJob& job, QString ffmpegPath, Sink sink) = 0;
    // A run that writes one file (thumbnail, subtitle file): its path, or
    // none when nothing was written.
    virtual QCoro::Task<std::optional<QString>> extractOne(ConversionJob job, QString ffmpegPath) = 0;
    // Signals the running or starting process of the job to stop.
    virtual void cancelConversion(const QString& jobId) = 0;

    virtual QStringList toolLog(const QString& jobId) const = 0;
    virtual void appendToolLog(const QString& jobId, const QString& line) = 0;
    virtual void clearJobLog(const QString& jobId) = 0;
};

} // namespace korvel

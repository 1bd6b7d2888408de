#pragma once

#include "features/conversion/domain/conversion_job.h"
#include "features/conversion/domain/media_info.h"
#include "features/studio/domain/studio_silence.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <chrono>
#include <optional>

namespace korvel {

// What the studio hands the queue with a job beside its configuration.
struct StudioJobRequest {
    std::optional<QString> customName;
    std::optional<bool> hasVideo;
    std::optional<std::chrono::milliseconds> duration;
    std::optional<QString> outputDir;
    std::optional<QString> suffix;
};

// The conversion queue as the studio uses it: its jobs, newest changes
// announced by `changed`, and what can be done to them.
class StudioJobs : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QList<ConversionJob> jobs() const = 0;
    virtual std::optional<ConversionJob> find(const QString& id) const = 0;
    // Throws the queue's refusal when it does not take the job.
    virtual QCoro::Task<ConversionJob> add(ConversionConfig config, QString inputPath, QString presetName,
                                           StudioJobRequest request) = 0;
    virtual void cancel(const QString& id) = 0;
    virtual void retry(const QString& id) = 0;
    virtual void reveal(const QString& id) = 0;
    // The ids of the finished jobs that left the history; a deletion takes a
    // job out only once its output file is gone.
    virtual QCoro::Task<QSet<QString>> remove(QSet<QString> ids) = 0;
    virtual QCoro::Task<QSet<QString>> deleteFiles(QSet<QString> ids) = 0;
    // The job's captured tool log; none without lines.
    virtual std::optional<QString> log(const QString& id) const = 0;

Q_SIGNALS:
    void changed();
};

// Reads a file's streams and duration; none when it cannot.
class StudioProbe {
public:
    virtual ~StudioProbe() = default;
    virtual QCoro::Task<std::optional<MediaInfo>> probe(QString path) = 0;
};

// Measures a file's integrated loudness in LUFS with ffmpeg run directly;
// none when ffmpeg is missing or reports none.
class StudioLoudness {
public:
    virtual ~StudioLoudness() = default;
    virtual QCoro::Task<std::optional<double>> measure(QString path) = 0;
};

// Finds the silent stretches of a file with ffmpeg run directly; none found
// when ffmpeg is missing, cannot read the file or the scan fails.
class StudioSilenceScan {
public:
    virtual ~StudioSilenceScan() = default;
    virtual QCoro::Task<QList<MsRange>> detect(QString path, SilenceLevel level, qint64 durationMs) = 0;
};

// The AI denoise engine as it is installed: its path, none when it is
// absent or not the engine that was installed.
class StudioDenoiseEngine {
public:
    virtual ~StudioDenoiseEngine() = default;
    virtual QCoro::Task<std::optional<QString>> installedPath() = 0;
};

} // namespace korvel

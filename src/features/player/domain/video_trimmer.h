#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

enum class TrimMode { fast, precise };

// One step of a trim export.
struct TrimProgress {
    enum class Status { starting, processing, completed, error, cancelled };
    double progress = 0;
    // How far into the output ffmpeg has come.
    qint64 processedMs = 0;
    Status status = Status::starting;
    std::optional<QString> error;
    std::optional<QString> outputPath;
    bool operator==(const TrimProgress&) const = default;

    static TrimProgress completed(QString path) { return {1.0, 0, Status::completed, std::nullopt, std::move(path)}; }
    static TrimProgress failed(QString message) { return {0, 0, Status::error, std::move(message)}; }
    static TrimProgress cancelled() { return {0, 0, Status::cancelled}; }
};

// "mm:ss" under an hour, "h:mm:ss" from an hour on.
QString trimTimestamp(qint64 ms);

// The trim command of the player's screens: the part of a download's file
// between two marks exported as a new file beside it.
class VideoTrimmer {
public:
    virtual ~VideoTrimmer() = default;
    // Reports every step as it comes; the last one (completed, error or
    // cancelled) is also the answer. Failures end as an error step.
    virtual QCoro::Task<TrimProgress> run(DownloadEntity download, qint64 startMs, qint64 endMs, TrimMode mode,
                                          std::function<void(const TrimProgress&)> onProgress) = 0;
    // Stops the running trim, which then ends cancelled.
    virtual void cancel() = 0;
};

} // namespace korvel

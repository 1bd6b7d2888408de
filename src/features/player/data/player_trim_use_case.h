#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/player/data/player_ffmpeg_tools.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace korvel {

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

// The trim with the player's ffmpeg: checks the marks and the folder, names
// the output "<name> (trimmed).<ext>" beside the source (numbered when
// taken), and runs the export. Nothing throws.
class TrimVideoUseCase final : public VideoTrimmer {
public:
    explicit TrimVideoUseCase(std::shared_ptr<PlayerFfmpegTools> tools) : m_tools(std::move(tools)) {}

    QCoro::Task<TrimProgress> run(DownloadEntity download, qint64 startMs, qint64 endMs, TrimMode mode,
                                  std::function<void(const TrimProgress&)> onProgress) override;
    void cancel() override;

private:
    std::shared_ptr<PlayerFfmpegTools> m_tools;
};

} // namespace korvel

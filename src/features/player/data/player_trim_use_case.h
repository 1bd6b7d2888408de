#pragma once

#include "features/player/data/player_ffmpeg_tools.h"
#include "features/player/domain/video_trimmer.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace korvel {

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

#pragma once

#include "features/download_runtime/domain/runtime/ffmpeg_location.h"

#include <memory>

namespace korvel {

class YtDlpDataSource;

// The ffmpeg the yt-dlp engine has resolved, asked at each call; none once
// the engine is gone.
class EngineFfmpegLocation final : public FfmpegLocation {
public:
    explicit EngineFfmpegLocation(std::weak_ptr<const YtDlpDataSource> engine);
    std::optional<QString> ffmpegPath() const override;

private:
    std::weak_ptr<const YtDlpDataSource> m_engine;
};

} // namespace korvel

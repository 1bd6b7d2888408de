#pragma once

#include "features/download_runtime/domain/runtime/ffmpeg_location.h"

#include <memory>

namespace korvel {

class YtDlpToolRegistry;

// The installed ffmpeg as the tool registry names it, learnt once in the
// background from construction; none until the registry has answered.
class LearnedFfmpegLocation final : public FfmpegLocation {
public:
    explicit LearnedFfmpegLocation(std::shared_ptr<YtDlpToolRegistry> tools);
    std::optional<QString> ffmpegPath() const override;

private:
    std::shared_ptr<std::optional<QString>> m_path;
};

} // namespace korvel

#pragma once

#include "features/conversion/domain/conversion_config.h"
#include "features/conversion/domain/studio_tools.h"
#include "features/studio/domain/studio_input.h"

#include <optional>

namespace korvel {

struct StudioVideoOut {
    OutputFormat format = OutputFormat::mp4;
    VideoCodecOption codec = VideoCodecOption::h264;
    qint64 crf = 20;
    bool operator==(const StudioVideoOut&) const = default;
};

namespace StudioOutputs {
// The video editors keep the input's container when it is a video one.
StudioVideoOut videoOut(const StudioInput& input);
// The picture editors' start: videoOut's format, codec and quality at the "medium" preset.
ConversionConfig reencodedVideo(const StudioInput& input);
// The audio codec a container of that format takes; webm carries only Opus
// or Vorbis, so its sound is Opus.
AudioCodecOption audioCodecFor(OutputFormat format);
// The output name's word of a tool whose word does not change with its mode
// (StudioChecks::suffixFor has those that do); none where the queue names the
// output from the configuration.
std::optional<QString> suffixFor(StudioToolId tool);
} // namespace StudioOutputs

} // namespace korvel

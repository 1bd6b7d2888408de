#pragma once

#include "features/conversion/domain/conversion_config.h"
#include "features/studio/domain/studio_input.h"

#include <optional>

namespace korvel::StudioSoundOut {
// The input's own format when its extension names one; none otherwise.
std::optional<OutputFormat> sameFormat(const StudioInput& input);
// The input's own format when it is a video container; none otherwise.
std::optional<OutputFormat> sameVideoFormat(const StudioInput& input);
// An audio-only result: the input's format, else m4a, with the codec that
// format takes, 192 kb/s but for the lossless ones, and no picture.
ConversionConfig audioOnly(const StudioInput& input);
// A new sound under the picture: the video stream copied into its own
// container, or re-encoded to mp4 with the preset when the container is
// not a video one.
ConversionConfig underCopiedVideo(const StudioInput& input, const QString& reencodePreset);
// The input's sound kept in that container: copied when the container takes
// the probed codec, else encoded afresh (Opus in webm, AAC elsewhere).
void keepSound(ConversionConfig& config, const StudioInput& input);
// Picture and sound copied into the input's own video container, or both
// encoded afresh into mp4 (H.264 at CRF 20, AAC at 192 kb/s) when its
// container is not a video one.
void copyOrEncodeVideo(ConversionConfig& config, const StudioInput& input);
} // namespace korvel::StudioSoundOut

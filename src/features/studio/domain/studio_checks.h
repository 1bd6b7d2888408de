#pragma once

#include "features/conversion/domain/studio_tools.h"
#include "features/studio/domain/studio_blur.h"
#include "features/studio/domain/studio_compress.h"
#include "features/studio/domain/studio_merge.h"
#include "features/studio/domain/studio_convert.h"
#include "features/studio/domain/studio_music.h"
#include "features/studio/domain/studio_overlay.h"
#include "features/studio/domain/studio_silence.h"
#include "features/studio/domain/studio_picture.h"
#include "features/studio/domain/studio_sound.h"
#include "features/studio/domain/studio_tempo.h"
#include "features/studio/domain/studio_subtitles.h"
#include "features/studio/domain/studio_trim.h"

#include <optional>

namespace korvel {

// The options of the tools the studio runs.
struct StudioOptions {
    CompressOptions compress;
    ConvertOptions convert;
    DenoiseOptions denoise;
    VolumeOptions volume;
    VocalsOptions vocals;
    SpeedOptions speed;
    LoopOptions loop;
    FramesOptions frames;
    TransformOptions transform;
    ResizeOptions resize;
    MusicOptions music;
    ToVideoOptions tovideo;
    TrimOptions trim;
    MergeOptions merge;
    DesilenceOptions desilence;
    SubtitleOptions subtitles;
    OverlayOptions overlay;
    BlurOptions blur;
    bool operator==(const StudioOptions&) const = default;
};

// What a run takes from the machine beside the options.
struct StudioRunContext {
    // The voice denoise model; none when it is not installed.
    std::optional<QString> voiceModel;
    // The memory a reversal may fill with decoded frames.
    qint64 reverseBudgetBytes = qint64(4) << 30;
};

// A refusal: the warning key and its named parameters.
struct StudioRefusal {
    QString key;
    AppLocalizations::NamedArgs named;
};

namespace StudioChecks {
// Whether the studio can run the tool yet; the others show what is to come.
bool isBuilt(StudioToolId tool);
// The first precondition the run fails, none when it may run.
std::optional<StudioRefusal> failedPrecondition(StudioToolId tool, const StudioInput& input,
                                                const StudioOptions& options, const StudioRunContext& context = {});
// The tool's configuration for the input; only for a built tool.
ConversionConfig buildConfig(StudioToolId tool, const StudioInput& input, const StudioOptions& options,
                             const StudioRunContext& context = {});
// The output name's word for the tool in its current mode; none where the
// queue names the output from the configuration.
std::optional<QString> suffixFor(StudioToolId tool, const StudioOptions& options);
bool supportsBatch(StudioToolId tool);
// Why the tool's panel is not shown for the input: "audio" for a picture
// tool given sound alone, "video" for the audio tool given a picture (or a
// file whose probe failed); empty when the panel is shown.
QString inputMismatch(StudioToolId tool, const StudioInput& input);
} // namespace StudioChecks

} // namespace korvel

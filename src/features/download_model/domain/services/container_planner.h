/*
 * Declares a planner without state: its functions are static, take the requested container or the
 * codecs as optional texts and hand back plain values. A ContainerPlan carries the merge priority,
 * the remux or recode target, the output extension and the reason for a recode. The two force
 * checks take those remux and recode targets as arguments along with the platform, so they can be
 * asked about a plan already made, while the selector builders turn a height or language into a
 * source selector string.
 */
#pragma once

#include "features/media_types/domain/media_preferences.h"
#include "features/media_types/domain/playback_policies.h"
#include "core/utils/url/video_platform.h"

#include <QString>
#include <optional>
#include <utility>

namespace korvel {

enum class RecodeReason { vp9InMp4, h264InWebm, hevcInWebm, aacInWebm, recodedContainer };

// A default-made plan asks for no conversion: both targets and the reason are empty and
// requiresRecode is false.
struct ContainerPlan {
    QString mergeFormatPriority;
    std::optional<QString> remuxVideo;
    std::optional<QString> recodeVideo;
    QString outputExtension;
    bool requiresRecode = false;
    std::optional<RecodeReason> reason;
    // Compares field by field, so a field added to the struct joins the comparison by itself.
    bool operator==(const ContainerPlan&) const = default;
};

// How a yt-dlp download reaches the requested container: remux, recode, and the
// special source selectors for forced recodes and universal playback.
class ContainerPlanner final {
public:
    using Text = std::optional<QString>;

    static ContainerPlan plan(ContainerFormatPreference container, const Text& audioCodec, const Text& videoCodec);
    static bool shouldForceWebmOutputRecode(VideoPlatform platform, const Text& recodeVideo, const Text& remuxVideo,
                                            const Text& audioCodec, const Text& videoCodec, const Text& outputFormat);
    static bool shouldForceMp4OutputRecode(VideoPlatform platform, const Text& recodeVideo, const Text& remuxVideo,
                                           const Text& videoCodec, const Text& outputFormat);
    // The (recodeVideo, remuxVideo) pair to use.
    static std::pair<Text, Text> promoteWebMRemuxToRecodeForPlatformFallback(const Text& recodeVideo,
                                                                             const Text& remuxVideo,
                                                                             const Text& outputFormat);
    static QString buildWebmRecodeSourceSelector(std::optional<int> height);
    static QString buildPlaybackProfileSourceSelector(const Text& audioLanguage, bool isYouTube,
                                                      std::optional<int> height);
    static bool isPlaybackCompatibleAudioCodec(const Text& codec);
    static bool isPlaybackCompatibleVideoCodec(const Text& codec);
};

} // namespace korvel

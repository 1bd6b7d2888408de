#pragma once

#include "features/download_model/domain/entities/video_info.h"
#include "features/media_types/domain/media_preferences.h"

#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace korvel::PreferencesPanelRules {

// The codecs a container can carry, "auto" first; also the dropdown entries.
QList<VideoCodecPreference> videoCodecsFor(ContainerFormatPreference container);
QList<AudioCodecPreference> audioCodecsFor(ContainerFormatPreference container);
// A codec the container cannot carry becomes auto.
VideoCodecPreference normalizedVideoCodec(VideoCodecPreference codec, ContainerFormatPreference container);
AudioCodecPreference normalizedAudioCodec(AudioCodecPreference codec, ContainerFormatPreference container);

// "mm:ss" under an hour, "h:mm:ss" from an hour on.
QString formatTimestamp(std::chrono::seconds value);
// "m:s" or "h:m:s" with unbounded parts; none for anything else, and for
// values a 64-bit count of seconds cannot hold.
std::optional<std::chrono::seconds> parseTimestamp(const QString& text);

// An auto caption in the media's own language ("-orig" or "(original)").
bool isSourceAutoSubtitle(const SubtitleTrackInfo& track);
// The lower-cased language without a trailing "-orig".
QString sourceAutoLanguage(const SubtitleTrackInfo& track);
QList<SubtitleTrackInfo> sourceAutoSubtitles(const QList<SubtitleTrackInfo>& autoTracks);
// Auto captions that are neither source captions nor in a source caption's language.
QList<SubtitleTrackInfo> translatedAutoSubtitles(const QList<SubtitleTrackInfo>& autoTracks);

// The chips of one subtitle group as shown.
struct SubtitleGroupChips {
    QList<SubtitleTrackInfo> shown;
    bool collapsible = false;
    int hiddenCount = 0;
};
inline constexpr int collapsedChipLimit = 14;
// A group above the limit shows, collapsed, its selected tracks and then as
// many unselected ones in media order as fill the limit.
SubtitleGroupChips subtitleGroupChips(const QList<SubtitleTrackInfo>& tracks, bool expanded,
                                      const std::function<bool(const SubtitleTrackInfo&)>& isSelected);

} // namespace korvel::PreferencesPanelRules

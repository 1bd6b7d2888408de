#pragma once

#include "features/settings/domain/format_preset.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace korvel {

// The formats and qualities the playlist sheet's preset picker offers, and
// how the sheet labels a preset.
namespace PlaylistPresetChoices {

using Translate = std::function<QString(const QString& key, const QVariantMap& arguments)>;

// One selectable format: an audio container, a playback platform (an MP4
// made for it) or a video container.
struct FormatChoice {
    QString value;
    QString label;
    bool audio = false;
    QString container;
    std::optional<PlaybackPlatformTarget> target;

    // The preset with this format picked.
    FormatPresetExtended apply(const FormatPresetExtended& preset) const;
    bool operator==(const FormatChoice&) const = default;
};

// Audio rows, then platform rows, then video containers.
const QList<FormatChoice>& formatChoices();
QList<FormatChoice> videoFormatChoices();
QList<FormatChoice> audioFormatChoices();

// The preset as the picker's video and audio tabs start from it.
FormatPresetExtended asVideoPreset(const FormatPresetExtended& preset);
FormatPresetExtended asAudioPreset(const FormatPresetExtended& preset);

QString resolvedFormat(const FormatPresetExtended& preset);
FormatChoice formatChoiceFor(const FormatPresetExtended& preset);
QString formatLabel(const FormatPresetExtended& preset);
QString audioQualityLabel(const AudioQualityChoice& choice, const Translate& tr);
// "best", "automatic" or the bitrate.
QString audioQualityKey(const AudioQualityChoice& choice);
// "MP4 1080p", "MP3 320 kbps", or the highest-quality text of the format.
QString compactLabel(const FormatPresetExtended& preset, const Translate& tr);
// The menu line of the playlist table: kind, format and quality.
QString menuLine(const FormatPresetExtended& preset, const Translate& tr);
// The last folder of a path, for a label.
QString shortPath(const QString& path);

// Heights in the video tab, 0 for the best available.
QList<int> videoQualityChoices();

} // namespace PlaylistPresetChoices
} // namespace korvel

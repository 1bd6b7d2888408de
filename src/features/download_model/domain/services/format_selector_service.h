/*
 * Declares the mapping from container, codec, frame-rate and height preferences to the strings
 * handed to yt-dlp, together with a warning value that pairs a requested label with its fallback.
 * The service methods are static, so no instance carries preferences from one call to the next and
 * each call must be given all it needs.
 */
#pragma once

#include "features/media_types/domain/media_preferences.h"
#include "features/media_types/domain/playback_policies.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

enum class FormatSelectionWarningCode { exactUnavailable };

struct FormatSelectionWarning {
    FormatSelectionWarningCode code = FormatSelectionWarningCode::exactUnavailable;
    QString requestedLabel;
    QString fallbackLabel;
    // Holds a translation key, not display text, so the two labels travel beside it as separate
    // values.
    QString messageKey = QStringLiteral("configDialog.qualityFallbackWarning");
    // Memberwise, so two warnings are equal only if code, both labels and key all agree.
    bool operator==(const FormatSelectionWarning&) const = default;
};

// Turns output preferences into yt-dlp's "-f" selector, "-S" sort string and
// merge-output order.
class FormatSelectorService final {
public:
    static QList<VideoCodecPreference> videoCodecOptionsForContainer(ContainerFormatPreference container);
    static QList<AudioCodecPreference> audioCodecOptionsForContainer(ContainerFormatPreference container);
    static VideoCodecPreference normalizeVideoCodecForContainer(VideoCodecPreference codec,
                                                                ContainerFormatPreference container);
    static AudioCodecPreference normalizeAudioCodecForContainer(AudioCodecPreference codec,
                                                                ContainerFormatPreference container);
    static QString resolveMergeFormatPriority(ContainerFormatPreference container);
    static QString buildSortOptions(AudioCodecPreference audioCodec, ContainerFormatPreference container,
                                    FpsPreference fps, std::optional<int> maxHeight, VideoCodecPreference videoCodec,
                                    bool preferKeptVp9 = false);
    static QString buildBestFormatSelector(AudioCodecPreference audioCodec, ContainerFormatPreference container,
                                           std::optional<int> maxHeight, VideoCodecPreference videoCodec,
                                           const std::optional<QString>& audioLanguage = std::nullopt);
    // Takes a plain height, unlike buildBestFormatSelector, whose bound is optional; a caller
    // without a height has to use that one.
    static QString buildResolutionFormatSelector(AudioCodecPreference audioCodec, ContainerFormatPreference container,
                                                 int height, bool isYouTube, VideoCodecPreference videoCodec,
                                                 const std::optional<QString>& audioLanguage = std::nullopt);
};

} // namespace korvel

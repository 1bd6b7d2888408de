#pragma once

#include "features/download_model/domain/entities/video_info.h"
#include "features/download_model/domain/services/format_selector_service.h"
#include "features/settings/domain/platform_quality_preference.h"

#include <QMap>
#include <functional>
#include <optional>

namespace korvel {

// A saved platform choice resolved against the qualities of one item.
struct PlatformPreferenceResolution {
    std::optional<Quality> quality;
    bool matched = false;
    // Set only when a lower video height stands in for the saved one.
    std::optional<FormatSelectionWarning> warning;
};

// The texts of synthesised audio qualities: a translation key and its named arguments.
using QualityTextLookup = std::function<QString(const QString& key, const QMap<QString, QString>& arguments)>;

// Whether a preset or a saved platform choice can decide for the media on its
// own: a carousel, or images beside videos, needs the user's own pick.
bool canApplySavedChoice(const VideoInfo& info);

// The offered quality the saved choice stands for, by its stored intent and
// target; unmatched means going on as if nothing had been saved.
PlatformPreferenceResolution resolveQualityForPlatformPreference(const PlatformQualityPreference& preference,
                                                                 const QList<Quality>& qualities,
                                                                 const QualityTextLookup& texts);

// The log line of a resolution that carries a warning.
QString savedChoiceWarningLine(const QString& platformName, const PlatformPreferenceResolution& resolution);

// The quality of a gallery-dl result that downloads every image, else none.
std::optional<Quality> allImagesQuality(const VideoInfo& info);

} // namespace korvel

#include "features/url_intake/domain/source_browse_submission.h"

#include "core/utils/json.h"

#include <algorithm>

namespace korvel {

bool SourceBrowseDownloadSubmission::effectiveCreatePlayerPlaylist() const {
    const bool creator = result.kind == SourceKind::author && (result.platform == VideoPlatform::tiktok ||
                                                               result.platform == VideoPlatform::instagram);
    return createPlayerPlaylist && !creator;
}

QString SourceBrowseDownloadSubmission::downloadOptionsJson() const {
    if (result.platform != VideoPlatform::tiktok)
        return toQString(preset.toJson().dump());
    Json options = tiktokOptions.toJson();
    options["advancedPreset"] = preset.toJson();
    return toQString(options.dump());
}

QList<SourceSelectedEntry> dedupedSourceSelection(const QList<SourceSelectedEntry>& entries) {
    QList<SourceSelectedEntry> kept;
    for (const SourceSelectedEntry& entry : entries) {
        const bool seen = std::any_of(kept.cbegin(), kept.cend(), [&entry](const SourceSelectedEntry& other) {
            return other.key == entry.key;
        });
        if (!seen)
            kept.append(entry);
    }
    return kept;
}

} // namespace korvel

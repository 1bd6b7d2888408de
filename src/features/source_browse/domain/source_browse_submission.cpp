/*
 * Settles two choices of a download submission from the probed result: whether a player playlist
 * is made, and which options are stored.
 */
#include "features/source_browse/domain/source_browse_submission.h"

#include "core/utils/json.h"


namespace korvel {

bool SourceBrowseDownloadSubmission::effectiveCreatePlayerPlaylist() const {
    // Only the author kind is held back; another kind of source on the same two platforms keeps
    // the user's choice.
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

} // namespace korvel

#pragma once

#include "features/media_types/domain/playlist_info.h"
#include "features/media_types/domain/playlist_video.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace korvel {

// The cookies of one listing call, in place of the configured browser.
struct PlaylistListingAuthentication {
    std::optional<QString> cookiesFile;
    std::optional<QString> cookiesFromBrowser;
};

// A playlist's head and the range of its entries one listing call gave.
using PlaylistListing = std::pair<PlaylistInfo, QList<PlaylistVideo>>;

} // namespace korvel

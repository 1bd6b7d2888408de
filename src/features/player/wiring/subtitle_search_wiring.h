#pragma once

#include "features/player/presentation/desktop_playback.h"

namespace korvel {

class ProviderContainer;

// The preference naming the subtitle service's API host; the public service
// when it is absent, or is neither HTTPS nor this machine.
inline const QString openSubtitlesHostKey = QStringLiteral("opensubtitles_api_host");

// The video player's online subtitle search on the shared HTTP client, the
// credential store and the preferences.
void bindSubtitleSearch(DesktopPlayback::Options& options, ProviderContainer& container);

} // namespace korvel

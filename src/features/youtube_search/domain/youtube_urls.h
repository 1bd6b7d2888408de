#pragma once

#include <QString>

namespace korvel {

inline constexpr char kYouTubeOrigin[] = "https://www.youtube.com";

// An address on YouTube's main host with one query key, its value encoded.
QString youTubeUrl(const QString& path, const QString& key, const QString& value);

// The watch page of a video id.
QString youTubeWatchUrl(const QString& id);

} // namespace korvel

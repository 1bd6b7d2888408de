#pragma once

#include <QString>
#include <optional>

namespace korvel {

// The site's own id of a video, read from its page URL.
namespace DownloadArchiveService {
// None when the URL does not parse or names no video; never throws.
std::optional<QString> extractVideoId(const QString& url);
} // namespace DownloadArchiveService

} // namespace korvel

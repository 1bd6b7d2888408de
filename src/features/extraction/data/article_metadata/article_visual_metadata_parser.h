#pragma once

#include "features/extraction/domain/extraction/article_visual_metadata.h"

#include <QUrl>

namespace korvel {

// Reads what an article page says about its media from its raw HTML: video
// posters, the page's title, description and image, and the video objects
// it publishes as JSON-LD. No HTML parser: tags are matched as text.
ArticleVisualMetadata parseArticleVisualMetadata(const QString& html, const QUrl& pageUrl);

// ISO 8601 durations of days, hours, minutes and seconds; none for zero.
std::optional<std::chrono::milliseconds> parseIso8601Duration(const std::optional<QString>& text);

} // namespace korvel

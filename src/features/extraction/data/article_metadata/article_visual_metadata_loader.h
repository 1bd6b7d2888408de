#pragma once

#include "features/extraction/domain/extraction/article_visual_metadata.h"

namespace korvel {

// Fetches the page (10 s in all, at most 1 MiB) and parses it. Every problem
// gives the empty result.
QCoro::Task<ArticleVisualMetadata> loadArticleVisualMetadata(QString url, std::optional<QString> proxyUrl);

} // namespace korvel

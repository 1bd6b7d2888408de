#pragma once

#include "features/extraction/domain/extraction/article_visual_metadata.h"

namespace korvel {

// Reads an article page over HTTP, through the proxy when one is given.
class HttpArticleMetadataSource final : public ArticleMetadataSource {
public:
    QCoro::Task<ArticleVisualMetadata> load(QString url, std::optional<QString> proxyUrl) override;
};

} // namespace korvel

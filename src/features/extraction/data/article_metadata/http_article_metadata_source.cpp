/*
 * Passes each request straight on to the loader function, moving both arguments in and returning
 * its task as it is.
 */
#include "features/extraction/data/article_metadata/http_article_metadata_source.h"

#include "features/extraction/data/article_metadata/article_visual_metadata_loader.h"

namespace korvel {

QCoro::Task<ArticleVisualMetadata> HttpArticleMetadataSource::load(QString url, std::optional<QString> proxyUrl)
{
    return loadArticleVisualMetadata(std::move(url), std::move(proxyUrl));
}

} // namespace korvel

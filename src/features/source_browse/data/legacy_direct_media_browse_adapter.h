#pragma once

#include "features/extraction/domain/extraction/article_visual_metadata.h"
#include "features/source_browse/data/range_lookahead_pager.h"
#include "features/source_browse/data/source_browse_ports.h"
#include "features/source_browse/domain/source_browse_adapter.h"

#include <memory>

namespace korvel {

// Every other single URL: finds out whether it is one media item, a
// listing of several, or an article page whose structured data names
// several media files.
class LegacyDirectMediaBrowseAdapter final
    : public SourceBrowseAdapter,
      public std::enable_shared_from_this<LegacyDirectMediaBrowseAdapter> {
public:
    LegacyDirectMediaBrowseAdapter(std::shared_ptr<PlaylistRangeLoader> playlists,
                                   std::shared_ptr<MediaInfoExtractor> media,
                                   std::shared_ptr<ArticleMetadataSource> articles);

    bool supports(const SourceInputHint& hint) const override;
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override;

    // "structured:" + position + ":" + the URL's origin and path (query and
    // fragment dropped); a URL without authority is kept as it is.
    static QString structuredArticleCanonicalId(const QString& contentUrl, int position);

private:
    static SourceBrowseResult structuredArticleResult(const ArticleVisualMetadata& metadata,
                                                      const SourceBrowseRequest& request);
    static SourceBrowseResult shapeResult(const RangePage<PlaylistVideo>& page, const PlaylistInfo& info,
                                          const SourceBrowseRequest& request);
    static SourceBrowseResult singleResultFromPlaylistVideo(const SourceBrowseRequest& request,
                                                            const PlaylistVideo& video);
    QCoro::Task<Result<SourceBrowseResult>> singleExtraction(SourceBrowseRequest request);

    std::shared_ptr<PlaylistRangeLoader> m_playlists;
    std::shared_ptr<MediaInfoExtractor> m_media;
    std::shared_ptr<ArticleMetadataSource> m_articles;
    RangeLookaheadPager<PlaylistVideo> m_pager;
};

} // namespace korvel

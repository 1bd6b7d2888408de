#pragma once

#include "features/source_browse/data/source_browse_ports.h"
#include "features/source_browse/domain/source_browse_adapter.h"

#include <memory>
#include <optional>

namespace korvel {

// YouTube playlists and generated mixes, page by page, with the video the
// playlist URL was opened at. A mix is listed once whole and then paged
// from memory, since each listing of it generates a new one.
class LegacyYouTubePlaylistBrowseAdapter final
    : public SourceBrowseAdapter,
      public std::enable_shared_from_this<LegacyYouTubePlaylistBrowseAdapter> {
public:
    LegacyYouTubePlaylistBrowseAdapter(std::shared_ptr<PlaylistRangeLoader> playlists,
                                       std::shared_ptr<MediaInfoExtractor> media);

    bool supports(const SourceInputHint& hint) const override;
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override;

    static bool isGeneratedMix(const QString& url);
    static QString anchorUrl(const QString& videoId);

private:
    struct MixCache {
        QString url;
        PlaylistInfo info;
        QList<PlaylistVideo> videos;
    };

    // wholeList: the videos are the whole listing, to be cut at startPosition.
    QCoro::Task<SourceBrowseResult> toBrowseResult(bool mix, bool wholeList, PlaylistInfo info,
                                                   SourceBrowseRequest request, int startPosition,
                                                   QList<PlaylistVideo> videos);
    QCoro::Task<SourceBrowseEntry> resolvePinnedAnchor(SourceAnchor anchor);
    QCoro::Task<std::optional<SourceBrowseResult>> singleAnchorFallback(SourceBrowseRequest request);
    // None when the extraction fails: either way the anchor is unavailable.
    QCoro::Task<std::optional<YtDlpVideoInfo>> extractAnchor(QString url);

    std::shared_ptr<PlaylistRangeLoader> m_playlists;
    std::shared_ptr<MediaInfoExtractor> m_media;
    std::optional<MixCache> m_mix;
};

} // namespace korvel

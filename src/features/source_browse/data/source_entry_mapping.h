#pragma once

#include "features/source_browse/data/range_lookahead_pager.h"
#include "features/source_browse/domain/source_browse_entry.h"
#include "features/source_browse/domain/source_browse_result.h"

#include <QList>
#include <optional>

namespace korvel {

struct PlaylistInfo;
struct PlaylistVideo;
struct YtDlpVideoInfo;

// Extractor records as page rows, by the entry value rules.
struct SourceEntryMapping final {
    // The i-th video sits at firstPosition + i; without a publisher each
    // video's own channel is its publisher.
    static QList<SourceBrowseEntry> mapVideos(const QList<PlaylistVideo>& videos, int firstPosition,
                                              VideoPlatform platform = VideoPlatform::youtube,
                                              const std::optional<SourcePublisher>& publisher = std::nullopt);
    static QList<SourceBrowseEntry> mapPositionedVideos(const QList<PositionedValue<PlaylistVideo>>& videos,
                                                        const std::optional<SourcePublisher>& publisher,
                                                        VideoPlatform platform = VideoPlatform::youtube);
    // A single extraction; its platform comes from the canonical URL,
    // YouTube when that names no known site.
    static SourceBrowseEntry mapDirectInfo(const YtDlpVideoInfo& info, const QString& url, int position);
    // One single extraction as media of the given platform.
    static SourceBrowseEntry mapExtractedMedia(const YtDlpVideoInfo& info, const QString& url,
                                               const QString& canonicalUrl, VideoPlatform platform);
    static bool anySupportsLiveWatch(const QList<SourceBrowseEntry>& entries,
                                     const std::optional<SourceBrowseEntry>& anchorEntry = std::nullopt);
    static std::optional<SourcePublisher> publisherNamed(const std::optional<QString>& name);

    // A listed playlist or mix as the source of a result: its kind, identity,
    // texts and owner; a mix is listed anew on every load.
    static void fillPlaylistSource(SourceBrowseResult& result, const PlaylistInfo& info, VideoPlatform platform,
                                   const QString& input, bool mix);

    // One media item as the whole result: a fixed source of that one entry,
    // at its address and by its owner, that can be picked or downloaded.
    static void fillSingleMedia(SourceBrowseResult& result, const SourceBrowseEntry& entry, const QString& input,
                                VideoPlatform platform);

    // A creator's page as the look-ahead pager completed it: a listing that
    // changes over time, paged by cursor, with no known total, that signing
    // in can recover.
    template <class T>
    static void fillAuthorPage(SourceBrowseResult& result, const QString& input, int pageNumber,
                               const RangePage<T>& page)
    {
        result.kind = SourceKind::author;
        result.stability = SourceStability::dynamic;
        result.sourceUrl = input;
        result.page.pageNumber = pageNumber;
        result.page.pageSize = RangeLookaheadPager<T>::kPageSize;
        result.page.nextCursor = page.nextCursor;
        result.page.hasMore = page.hasMore;
        result.capabilities = {SourceCapability::page, SourceCapability::select, SourceCapability::directDownload,
                               SourceCapability::unknownTotal, SourceCapability::authenticationRecovery};
    }
};

} // namespace korvel

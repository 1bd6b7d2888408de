/*
 * Turns one link into a browse result by trying shapes in order: media named in an article's
 * structured data, a listing, then the extraction of a single item. Unknown sites that may be
 * probed can go through all three, YouTube starts at the listing, and the remaining platforms go
 * straight to extraction. For listings the pager is used in two steps: open gives the range to
 * load, and complete turns the loaded videos into a page. Static builders then fill the result,
 * while failures travel back inside the Result.
 */
#include "features/source_browse/data/legacy_direct_media_browse_adapter.h"

#include "core/errors/result.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/uri.h"
#include "features/extraction/domain/extraction/gallery_video_info_builder.h"
#include "features/source_browse/data/source_entry_mapping.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"

#include <algorithm>

namespace korvel {

namespace {

// Structured article pages are cut by this size. Listing pages merely report it, since their load
// range comes from the pager.
constexpr int kDirectPageSize = 20;
constexpr const char* kDirectOwner = "LegacyDirectMediaBrowseAdapter";

// Started inside a coroutine of its own, so an extractor that throws before
// it hands out its task fails this task instead of the caller's expression.
QCoro::Task<YtDlpVideoInfo> extractWithin(std::shared_ptr<MediaInfoExtractor> media, QString url,
                                          std::optional<QString> proxyUrl) {
    // The extractor is a by-value parameter, so the coroutine frame keeps it alive until the
    // extraction has ended.
    auto extracting = media->extractInfo(std::move(url), std::move(proxyUrl));
    co_return co_await std::move(extracting);
}

Result<SourceBrowseResult> noLaterDirectPage() {
    return Result<SourceBrowseResult>::failure(
        PlainException(QStringLiteral("Direct media has no later page")));
}

// A cursor marks a later page even when the page number is 1.
bool isLaterDirectPage(const SourceBrowseRequest& request) {
    return request.pageNumber != 1 || request.cursor.has_value();
}

// The i-th loaded video without a thumbnail takes the article's i-th image.
QList<PlaylistVideo> withArticleThumbnails(QList<PlaylistVideo> videos,
                                           const ArticleVisualMetadata& metadata) {
    // Pairing goes by index and stops at the shorter list. With three videos and the images [a,
    // blank], the first video takes a if it has no thumbnail, the second stays as it is and the
    // third is not reached. A video that has a thumbnail still uses up its slot, so the later
    // pairs don't shift.
    for (qsizetype i = 0; i < videos.size() && i < metadata.videoPosterUrls.size(); ++i) {
        const std::optional<QString> image = SourceEntryValues::nonBlank(metadata.videoPosterUrls.at(i));
        if (!SourceEntryValues::nonBlank(videos.at(i).thumbnail) && image)
            videos[i].thumbnail = *image;
    }
    return videos;
}

// Reads the finished entries, so it has to run after they are in the result and after any
// assignment that replaces the capabilities.
void addLiveWatchIfAny(SourceBrowseResult& result) {
    if (SourceEntryMapping::anySupportsLiveWatch(result.page.entries))
        result.capabilities.insert(SourceCapability::watchLive);
}

} // namespace

LegacyDirectMediaBrowseAdapter::LegacyDirectMediaBrowseAdapter(
    std::shared_ptr<PlaylistRangeLoader> playlists, std::shared_ptr<MediaInfoExtractor> media,
    std::shared_ptr<ArticleMetadataSource> articles)
    : m_playlists(requiredPort(std::move(playlists), kDirectOwner, "PlaylistRangeLoader"))
    , m_media(requiredPort(std::move(media), kDirectOwner, "MediaInfoExtractor"))
    , m_articles(requiredPort(std::move(articles), kDirectOwner, "ArticleMetadataSource")) {}

// TikTok is refused whatever the kind of input. An unsupported input is taken only when the hint
// allows probing.
bool LegacyDirectMediaBrowseAdapter::supports(const SourceInputHint& hint) const {
    if (hint.platform == VideoPlatform::tiktok)
        return false;
    return hint.inputKind == SourceInputKind::singleMedia ||
           (hint.inputKind == SourceInputKind::unsupported && hint.canProbe);
}

// The position keeps two files apart that differ only in their query, and dropping the query keeps
// the id stable when nothing else in the URL changes. A port appears only if the parsed URL has
// one.
QString LegacyDirectMediaBrowseAdapter::structuredArticleCanonicalId(const QString& contentUrl,
                                                                     int position) {
    QString identity = contentUrl;
    if (const std::optional<Uri> uri = Uri::tryParse(contentUrl); uri && uri->hasAuthority()) {
        identity = uri->scheme() + QStringLiteral("://") + uri->authorityHost() +
                   (uri->port() ? QLatin1Char(':') + QString::number(*uri->port()) : QString()) + uri->path();
    }
    return QStringLiteral("structured:") + QString::number(position) + QLatin1Char(':') + identity;
}

QCoro::Task<Result<SourceBrowseResult>> LegacyDirectMediaBrowseAdapter::probe(SourceBrowseRequest request) {
    // Keeps the adapter alive across the waits below, which are followed by further use of its
    // members. The adapter must therefore be owned by a shared_ptr.
    const auto self = shared_from_this();
    const QString input = request.hint.rawInput;
    const VideoPlatform platform = request.hint.platform;
    // An unknown platform that may not be probed is not counted here and takes the direct
    // extraction path, as a known site does.
    const bool unknownSite = platform == VideoPlatform::unknown && request.hint.canProbe;
    // Kept for the whole probe, so the thumbnail step further down can reuse an article that was
    // already read.
    std::optional<ArticleVisualMetadata> metadata;
    if (unknownSite && !ArticleCandidates::looksLikeDirectMediaUrl(input)) {
        auto reading = m_articles->load(input, request.proxyUrl);
        metadata = co_await std::move(reading);
        if (!metadata->structuredMedia.isEmpty())
            co_return Result<SourceBrowseResult>::success(structuredArticleResult(*metadata, request));
    }
    if (platform != VideoPlatform::youtube && !unknownSite) {
        // A single media URL of a known site goes straight to its extraction.
        if (isLaterDirectPage(request))
            co_return noLaterDirectPage();
        auto extracting = singleExtraction(request);
        co_return co_await std::move(extracting);
    }

    // The same window goes to loadRange and later to complete, so the page is cut from the range
    // that was really asked for.
    const RangeLoadWindow<PlaylistVideo> window =
        m_pager.open(request, QStringLiteral("direct-shape:") + input);
    // Every look at the person's link goes through the proxy of the request, as the article read does.
    auto listing = m_playlists->loadRange(input, window.loadStart, window.loadEnd, request.proxyUrl);
    const Result<std::pair<PlaylistInfo, QList<PlaylistVideo>>> listed = co_await std::move(listing);
    // A failed or empty listing is not final for the first page: control falls through to the
    // single extraction.
    if (listed.isSuccess() && !listed.dataOrThrow().second.isEmpty()) {
        const PlaylistInfo& info = listed.dataOrThrow().first;
        QList<PlaylistVideo> videos = listed.dataOrThrow().second;
        // The reported count wins over the number loaded: no count and three videos gives 3 and
        // passes, while a reported count of 1 does not. For an unknown site the metadata is still
        // missing here only if the link looked like a direct media URL, which skipped the first
        // read.
        if (platform == VideoPlatform::unknown && info.videoCount.value_or(videos.size()) >= 2) {
            if (!metadata) {
                auto reading = m_articles->load(input, request.proxyUrl);
                metadata = co_await std::move(reading);
            }
            videos = withArticleThumbnails(std::move(videos), *metadata);
        }
        const RangePage<PlaylistVideo> page =
            m_pager.complete(window, videos, [](const PlaylistVideo& video) { return video.id; });
        // One sign of a collection is enough: a listing id, a reported count, a known further page
        // or two entries. An undecided hasMore is not a sign. With none of these, the listing
        // holds at most one video and is treated as a single item.
        if (!info.id.trimmed().isEmpty() || info.videoCount || page.hasMore == true ||
            page.entries.size() >= 2)
            co_return Result<SourceBrowseResult>::success(shapeResult(page, info, request));
        // Every loaded video without an id leaves nothing to build one entry from:
        // the single extraction decides then.
        if (platform == VideoPlatform::youtube && !page.entries.isEmpty())
            co_return Result<SourceBrowseResult>::success(
                singleResultFromPlaylistVideo(request, page.entries.first().value));
    }
    // Extraction would return the same single item again as if it were a new page. A later page
    // therefore ends here, with the listing's own error if there was one.
    if (isLaterDirectPage(request))
        co_return listed.isFailure() ? Result<SourceBrowseResult>::failure(listed.exceptionOrNull())
                                     : noLaterDirectPage();
    auto extracting = singleExtraction(request);
    co_return co_await std::move(extracting);
}

QCoro::Task<Result<SourceBrowseResult>>
LegacyDirectMediaBrowseAdapter::singleExtraction(SourceBrowseRequest request) {
    const QString input = request.hint.rawInput;
    // caught turns an exception of the extractor into a failure value, so it reaches the caller as
    // a failed Result.
    auto extracting = caught(extractWithin(m_media, input, request.proxyUrl));
    const Caught<YtDlpVideoInfo> extracted = co_await std::move(extracting);
    if (extracted.isFailure())
        co_return Result<SourceBrowseResult>::failure(extracted.exceptionOrNull());
    const YtDlpVideoInfo& info = extracted.dataOrThrow();
    // The id becomes the canonical id of the result, so blank ones are rejected before anything is
    // built.
    if (info.id.trimmed().isEmpty())
        co_return Result<SourceBrowseResult>::failure(
            PlainException(QStringLiteral("Extractor returned no canonical ID")));
    const std::optional<QString> webpageUrl = SourceEntryValues::nonBlank(info.webpageUrl);
    VideoPlatform platform = request.hint.platform;
    // Only an unknown platform is detected anew, from the page URL the extractor reports or else
    // from the input; a platform given by the hint stands.
    if (platform == VideoPlatform::unknown)
        platform = PlatformDetector::detectPlatform(webpageUrl.value_or(input));
    SourceBrowseEntry entry =
        SourceEntryMapping::mapExtractedMedia(info, input, webpageUrl.value_or(input), platform);
    entry.position = 1;

    SourceBrowseResult result;
    SourceEntryMapping::fillSingleMedia(result, entry, input, platform);
    // These fields are set after fillSingleMedia, so the extractor's values are the ones that
    // remain.
    result.title = info.title;
    result.canonicalId = info.id;
    result.description = info.description;
    result.thumbnail = info.thumbnail;
    result.capabilities.insert(SourceCapability::authenticationRecovery);
    addLiveWatchIfAny(result);
    co_return Result<SourceBrowseResult>::success(std::move(result));
}

SourceBrowseResult LegacyDirectMediaBrowseAdapter::shapeResult(const RangePage<PlaylistVideo>& page,
                                                               const PlaylistInfo& info,
                                                               const SourceBrowseRequest& request) {
    const VideoPlatform platform = request.hint.platform;
    // YouTube gives its generated mixes list ids that begin with RD.
    const bool mix = platform == VideoPlatform::youtube && info.id.startsWith(QLatin1String("RD"));
    SourceBrowseResult result;
    result.page.entries = SourceEntryMapping::mapPositionedVideos(page.entries, std::nullopt, platform);
    SourceEntryMapping::fillPlaylistSource(result, info, platform, request.hint.rawInput, mix);
    result.totalCount = info.videoCount ? std::optional<int>(int(*info.videoCount)) : std::nullopt;
    result.page.pageNumber = request.pageNumber;
    result.page.pageSize = kDirectPageSize;
    result.page.nextCursor = page.nextCursor;
    result.page.hasMore = page.hasMore;
    // This assignment replaces the whole set, so the conditional inserts have to come after it.
    result.capabilities = {SourceCapability::page, SourceCapability::select,
                           SourceCapability::authenticationRecovery};
    // A mix may be downloaded whole even without a count. It then carries downloadEntire and
    // unknownTotal together.
    if (info.videoCount || mix)
        result.capabilities.insert(SourceCapability::downloadEntire);
    if (!info.videoCount)
        result.capabilities.insert(SourceCapability::unknownTotal);
    addLiveWatchIfAny(result);
    return result;
}

// Builds the item from the listing's data alone, without a second extraction. The platform is
// fixed to YouTube, which matches the one call in probe.
SourceBrowseResult
LegacyDirectMediaBrowseAdapter::singleResultFromPlaylistVideo(const SourceBrowseRequest& request,
                                                              const PlaylistVideo& video) {
    // The call to first below relies on mapVideos returning an entry for the video.
    const QList<SourceBrowseEntry> entries = SourceEntryMapping::mapVideos({video}, 1);
    SourceBrowseResult result;
    SourceEntryMapping::fillSingleMedia(result, entries.first(), request.hint.rawInput, VideoPlatform::youtube);
    result.title = video.title;
    result.canonicalId = video.id;
    result.thumbnail = video.thumbnail;
    result.capabilities.insert(SourceCapability::authenticationRecovery);
    addLiveWatchIfAny(result);
    return result;
}

SourceBrowseResult
LegacyDirectMediaBrowseAdapter::structuredArticleResult(const ArticleVisualMetadata& metadata,
                                                        const SourceBrowseRequest& request) {
    const QString input = request.hint.rawInput;
    const QList<StructuredArticleMediaCandidate>& candidates = metadata.structuredMedia;
    const int count = int(candidates.size());
    const int pageNumber = request.pageNumber;
    // With 45 candidates, page 2 covers indexes 20 to 39 and page 3 covers 40 to 44, as 60 is
    // clamped to 45. Page 4 would start at 60, past the end, so the loop doesn't run and the page
    // is empty.
    const int end = std::clamp(pageNumber * kDirectPageSize, 0, count);
    const int start = (pageNumber - 1) * kDirectPageSize;
    SourceBrowseResult result;
    for (int index = std::max(start, 0); index < end; ++index) {
        const StructuredArticleMediaCandidate& candidate = candidates.at(index);
        // Counted over the whole article and not within the page, so ids and fallback titles don't
        // repeat from page to page.
        const int position = index + 1;
        SourceBrowseEntry entry;
        entry.platform = VideoPlatform::unknown;
        entry.kind = SourceEntryKind::media;
        entry.canonicalId = structuredArticleCanonicalId(candidate.contentUrl, position);
        // The entry's url stays the article's link; the media file itself is in canonicalUrl.
        entry.url = input;
        entry.canonicalUrl = candidate.contentUrl;
        // The candidate's own name comes first, then the article's title, then a numbered name
        // such as "Media 21".
        entry.title = SourceEntryValues::nonBlank(candidate.name)
                          .value_or(SourceEntryValues::nonBlank(metadata.title)
                                        .value_or(QStringLiteral("Media ") + QString::number(position)));
        entry.position = position;
        entry.thumbnail = candidate.thumbnailUrl ? candidate.thumbnailUrl : metadata.thumbnailUrl;
        entry.availability = SourceEntryAvailability::available;
        result.page.entries.append(entry);
    }
    // Decided by the total, not by the page: with 21 candidates, page 2 holds one entry and still
    // belongs to a collection.
    const bool collection = count >= 2;
    const bool hasMore = end < count;
    const std::optional<SourceBrowseEntry> first =
        result.page.entries.isEmpty() ? std::nullopt
                                      : std::optional<SourceBrowseEntry>(result.page.entries.first());
    result.platform = VideoPlatform::unknown;
    result.kind = collection ? SourceKind::fixedCollection : SourceKind::singleMedia;
    result.stability = SourceStability::fixed;
    result.sourceUrl = input;
    result.canonicalId = input;
    result.canonicalUrl = input;
    result.title =
        SourceEntryValues::nonBlank(metadata.title).value_or(first ? first->title : QStringLiteral("Media"));
    result.description = metadata.description;
    result.thumbnail = first && first->thumbnail ? first->thumbnail : metadata.thumbnailUrl;
    result.totalCount = count;
    result.page.pageNumber = pageNumber;
    result.page.pageSize = kDirectPageSize;
    result.page.hasMore = hasMore;
    // Names the index where the next page begins, such as structured:20 after the first page of
    // 45. The slice above is computed from the page number, not from this cursor.
    if (hasMore)
        result.page.nextCursor = QStringLiteral("structured:") + QString::number(end);
    result.capabilities = {SourceCapability::select, SourceCapability::directDownload};
    // The last page of several has nothing after it but keeps the page capability, because its
    // number is above 1.
    if (hasMore || pageNumber > 1)
        result.capabilities.insert(SourceCapability::page);
    if (collection)
        result.capabilities.insert(SourceCapability::downloadEntire);
    return result;
}

} // namespace korvel

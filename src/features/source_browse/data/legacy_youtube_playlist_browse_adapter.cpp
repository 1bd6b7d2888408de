/*
 * Builds pages of a YouTube playlist or mix and settles what to do about the anchor, the video the
 * URL points at. A probe takes a mix from memory when it can, otherwise it loads a listing, and
 * both ways meet in toBrowseResult, which cuts the page, works out whether more follows and adds
 * the anchor if the page lacks it. When the listing fails, the anchor alone may be returned as a
 * single video. Paging here goes by page number, and the request's cursor is not read.
 */
#include "features/source_browse/data/legacy_youtube_playlist_browse_adapter.h"

#include "core/utils/required_port.h"
#include "core/utils/url/safe_uri.h"
#include "features/source_browse/data/source_entry_mapping.h"
#include "features/source_browse/domain/anchored_playlist_load_plan.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"

#include <QStringList>
#include <algorithm>

namespace korvel {

namespace {

constexpr int kPlaylistPageSize = 20;
constexpr const char* kPlaylistOwner = "LegacyYouTubePlaylistBrowseAdapter";

// Stands in for an anchor that could not be resolved, so the result still names the video and says
// why it is missing. Position 0 means the anchor's index is unknown, as real positions start at 1.
SourceBrowseEntry unavailablePinnedAnchor(const SourceAnchor& anchor, const QString& url,
                                          const QString& reason) {
    SourceBrowseEntry entry;
    entry.platform = VideoPlatform::youtube;
    entry.kind = SourceEntryKind::unavailable;
    entry.canonicalId = anchor.videoId;
    entry.url = url;
    entry.canonicalUrl = url;
    entry.position = anchor.index.value_or(0);
    entry.availability = SourceEntryAvailability::unavailable;
    entry.unavailableReason = reason;
    return entry;
}

} // namespace

LegacyYouTubePlaylistBrowseAdapter::LegacyYouTubePlaylistBrowseAdapter(
    std::shared_ptr<PlaylistRangeLoader> playlists, std::shared_ptr<MediaInfoExtractor> media)
    : m_playlists(requiredPort(std::move(playlists), kPlaylistOwner, "PlaylistRangeLoader"))
    , m_media(requiredPort(std::move(media), kPlaylistOwner, "MediaInfoExtractor")) {}

bool LegacyYouTubePlaylistBrowseAdapter::supports(const SourceInputHint& hint) const {
    return hint.platform == VideoPlatform::youtube && hint.inputKind == SourceInputKind::collection;
}

// The first "list" parameter that has a value decides, and later ones are not looked at. The name
// matches in any letter case, the "RD" prefix only in capitals: list=RDabc is a mix, list=PLabc
// and list=rdabc are not.
bool LegacyYouTubePlaylistBrowseAdapter::isGeneratedMix(const QString& url) {
    const std::optional<Uri> uri = Uri::tryParse(url);
    if (!uri)
        return false;
    for (const auto& [name, values] : SafeUriQuery::safeQueryParametersAll(*uri)) {
        if (name.compare(QLatin1String("list"), Qt::CaseInsensitive) == 0 && !values.isEmpty())
            return values.first().startsWith(QLatin1String("RD"));
    }
    return false;
}

QString LegacyYouTubePlaylistBrowseAdapter::anchorUrl(const QString& videoId) {
    return QStringLiteral("https://www.youtube.com/watch?v=") + Uri::encodeQueryComponent(videoId);
}

QCoro::Task<Result<SourceBrowseResult>>
LegacyYouTubePlaylistBrowseAdapter::probe(SourceBrowseRequest request) {
    // Holds the adapter through the awaits, after which m_mix may be written and m_media read. It
    // requires ownership by a shared_ptr.
    const auto self = shared_from_this();
    const QString url = request.hint.rawInput;
    const bool isMix = isGeneratedMix(url);
    // Positions are 1-based: page 1 starts at 1, page 3 at 41.
    const int startPosition = (request.pageNumber - 1) * kPlaylistPageSize + 1;
    // One mix is remembered at a time, matched by its exact URL, and any page of it, the first
    // included, is served without a new listing. The info and videos are passed by value, so
    // another probe may replace m_mix while this one is suspended.
    if (isMix && m_mix && m_mix->url == url) {
        auto cutting = toBrowseResult(true, true, m_mix->info, request, startPosition, m_mix->videos);
        co_return Result<SourceBrowseResult>::success(co_await std::move(cutting));
    }
    // The playlist's listing and its anchor's extraction keep the repository's own configuration,
    // without the request's proxy.
    auto listing = isMix ? m_playlists->loadRange(url, 0, 0, std::nullopt)
                         : m_playlists->loadRange(url, startPosition, request.pageNumber * kPlaylistPageSize,
                                                  std::nullopt);
    // A mix is requested with the range 0 to 0 and its answer is treated as the whole list. Other
    // playlists ask for just the page, so page 3 asks for 41 to 60, with no look-ahead item.
    const Result<std::pair<PlaylistInfo, QList<PlaylistVideo>>> listed = co_await std::move(listing);
    // The anchor is tried before giving up. If that yields nothing, the caller gets the listing's
    // own error and not the one from the extraction.
    if (listed.isFailure()) {
        auto falling = singleAnchorFallback(request);
        std::optional<SourceBrowseResult> single = co_await std::move(falling);
        if (!single)
            co_return Result<SourceBrowseResult>::failure(listed.exceptionOrNull());
        co_return Result<SourceBrowseResult>::success(std::move(*single));
    }
    const auto& [info, videos] = listed.dataOrThrow();
    const bool mix = isMix || info.id.startsWith(QLatin1String("RD"));
    // Only a whole listing can be paged from memory; a ranged one that turns
    // out to be a mix is shown as the page it is.
    if (isMix)
        m_mix = MixCache{url, info, videos};
    auto building = toBrowseResult(mix, isMix, info, request, startPosition, videos);
    co_return Result<SourceBrowseResult>::success(co_await std::move(building));
}

QCoro::Task<SourceBrowseResult>
LegacyYouTubePlaylistBrowseAdapter::toBrowseResult(bool mix, bool wholeList, PlaylistInfo info,
                                                   SourceBrowseRequest request, int startPosition,
                                                   QList<PlaylistVideo> videos) {
    // For page 3 of a whole list the offset is 40. An offset at or past the end gives an empty
    // page rather than an error.
    const qsizetype offset = wholeList ? qsizetype(startPosition - 1) : 0;
    const QList<PlaylistVideo> slice =
        offset < videos.size() ? videos.mid(offset, kPlaylistPageSize) : QList<PlaylistVideo>();
    const std::optional<qint64> total = wholeList ? std::optional<qint64>(videos.size()) : info.videoCount;
    // With a total of 45, page 2 ends at 21 + 20 - 1 = 40, so more follows, and page 3 ends at 41
    // + 5 - 1 = 45, so nothing does. Without a total, a short page proves the end, but a full one
    // proves nothing and hasMore stays unset.
    std::optional<bool> hasMore;
    if (!total) {
        if (slice.size() < kPlaylistPageSize)
            hasMore = false;
    } else {
        hasMore = startPosition + slice.size() - 1 < *total;
    }
    SourceBrowseResult result;
    result.page.entries = SourceEntryMapping::mapVideos(slice, startPosition);

    const AnchoredPlaylistLoadPlan plan = AnchoredPlaylistLoadPlan::fromHint(request.hint);
    // The anchor is reconciled only on the page the plan names, so other pages neither report on
    // it nor pay for an extraction.
    if (request.pageNumber == plan.pageNumber) {
        QStringList ids;
        for (const SourceBrowseEntry& entry : std::as_const(result.page.entries))
            ids.append(entry.canonicalId);
        result.anchorReconciliation = plan.reconcileLoadedIds(ids);
        // The extraction is skipped when the anchor is already among the entries, which would
        // otherwise show the video twice.
        const bool anchorShown = plan.anchor && ids.contains(plan.anchor->videoId);
        if (result.anchorReconciliation == PlaylistAnchorReconciliation::pinnedAnchorRequired &&
            !anchorShown) {
            auto resolving = resolvePinnedAnchor(*plan.anchor);
            result.anchorEntry = co_await std::move(resolving);
        }
    }

    SourceEntryMapping::fillPlaylistSource(result, info, VideoPlatform::youtube, request.hint.rawInput, mix);
    result.totalCount = total ? std::optional<int>(int(*total)) : std::nullopt;
    result.anchor = request.hint.anchor;
    result.page.pageNumber = request.pageNumber;
    result.page.pageSize = kPlaylistPageSize;
    result.page.hasMore = hasMore;
    // The cursor is just the next page number as text, "3" after page 2. It is left out when
    // hasMore is unset, so an unknown end gives no cursor.
    if (hasMore == true)
        result.page.nextCursor = QString::number(request.pageNumber + 1);
    result.capabilities = {SourceCapability::page, SourceCapability::select, SourceCapability::downloadEntire,
                           SourceCapability::authenticationRecovery};
    if (!total)
        result.capabilities.insert(SourceCapability::unknownTotal);
    if (SourceEntryMapping::anySupportsLiveWatch(result.page.entries, result.anchorEntry))
        result.capabilities.insert(SourceCapability::watchLive);
    co_return result;
}

QCoro::Task<std::optional<YtDlpVideoInfo>> LegacyYouTubePlaylistBrowseAdapter::extractAnchor(QString url) {
    // Has its own reference to the extractor, which therefore outlives the suspended call.
    const std::shared_ptr<MediaInfoExtractor> media = m_media;
    std::optional<YtDlpVideoInfo> info;
    try {
        auto extracting = media->extractInfo(url, std::nullopt);
        info = co_await std::move(extracting);
    } catch (...) {
        info.reset();
    }
    co_return info;
}

// Gives an entry in every handled case: the mapped video, or a placeholder whose reason tells a
// failed extraction from one that returned a different video.
QCoro::Task<SourceBrowseEntry> LegacyYouTubePlaylistBrowseAdapter::resolvePinnedAnchor(SourceAnchor anchor) {
    const QString url = anchorUrl(anchor.videoId);
    auto extracting = extractAnchor(url);
    const std::optional<YtDlpVideoInfo> info = co_await std::move(extracting);
    if (!info)
        co_return unavailablePinnedAnchor(anchor, url, QStringLiteral("anchor_metadata_unavailable"));
    if (info->id.trimmed() != anchor.videoId)
        co_return unavailablePinnedAnchor(anchor, url, QStringLiteral("anchor_identity_mismatch"));
    co_return SourceEntryMapping::mapDirectInfo(*info, url, anchor.index.value_or(0));
}

QCoro::Task<std::optional<SourceBrowseResult>>
LegacyYouTubePlaylistBrowseAdapter::singleAnchorFallback(SourceBrowseRequest request) {
    // Refers into this coroutine's own copy of the request, so it stays valid across the await.
    // Other pages are turned away below, because a failed page 3 must not be replaced by a video
    // belonging to page 1.
    const std::optional<SourceAnchor>& anchor = request.hint.anchor;
    if (!anchor || request.pageNumber != AnchoredPlaylistLoadPlan::fromHint(request.hint).pageNumber)
        co_return std::nullopt;
    const QString url = anchorUrl(anchor->videoId);
    auto extracting = extractAnchor(url);
    const std::optional<YtDlpVideoInfo> info = co_await std::move(extracting);
    // No placeholder is made here, unlike in resolvePinnedAnchor: an empty answer lets probe
    // report why the listing failed.
    if (!info || info->id.trimmed() != anchor->videoId)
        co_return std::nullopt;
    // Position 1, whatever the anchor's index in the playlist, since it is the only entry of this
    // result.
    const SourceBrowseEntry entry = SourceEntryMapping::mapDirectInfo(*info, url, 1);
    SourceBrowseResult result;
    SourceEntryMapping::fillSingleMedia(result, entry, request.hint.rawInput, VideoPlatform::youtube);
    result.title = info->title;
    result.description = info->description;
    result.thumbnail = info->thumbnail;
    result.canonicalId = info->id;
    result.anchor = anchor;
    result.capabilities.insert(SourceCapability::authenticationRecovery);
    if (SourceEntryValues::supportsLiveWatch(entry))
        result.capabilities.insert(SourceCapability::watchLive);
    co_return result;
}

} // namespace korvel

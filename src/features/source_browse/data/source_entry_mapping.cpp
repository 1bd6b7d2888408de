/*
 * Turns extractor records into page rows and fills the source-level fields of a result. Listed
 * videos, positioned or not, go through one row builder, while single extractions go through
 * mapExtractedMedia, with mapDirectInfo choosing the address and platform first. The fill
 * functions write only part of a result, so the caller completes the rest. Nothing here keeps
 * state between calls.
 */
#include "features/source_browse/data/source_entry_mapping.h"

#include "core/utils/url/platform_detector.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"
#include "features/media_types/domain/playlist_info.h"
#include "features/media_types/domain/playlist_video.h"

#include <algorithm>

namespace korvel {

namespace {

// Common row builder for mapVideos and mapPositionedVideos, so both kinds of listing produce
// identical rows for the same video. The listing gives one address per video, which serves as both
// url and canonicalUrl.
SourceBrowseEntry entryOfPlaylistVideo(const PlaylistVideo& video, int position, VideoPlatform platform,
                                       const std::optional<SourcePublisher>& publisher) {
    SourceBrowseEntry entry;
    entry.platform = platform;
    entry.kind = SourceEntryKind::media;
    entry.canonicalId = video.id;
    entry.url = video.url;
    entry.canonicalUrl = video.url;
    entry.title = video.title;
    entry.thumbnail = video.thumbnail;
    // A publisher passed in wins for the whole listing, even over a video's own channel. With
    // neither, the row has no publisher.
    entry.publisher = publisher ? publisher : SourceEntryMapping::publisherNamed(video.channel);
    entry.uploadDate = SourceEntryValues::parseUploadDate(video.uploadDate);
    entry.position = position;
    // Availability is worked out from two fields together, the extractor's availability and its
    // live status.
    SourceEntryValues::applyAvailability(entry, video.availability, video.liveStatus);
    entry.releaseTimestamp = video.releaseTimestamp;
    return entry;
}

} // namespace

// An absent name gives no publisher at all, not one with an empty name. An empty name that is
// present is kept as it is.
std::optional<SourcePublisher> SourceEntryMapping::publisherNamed(const std::optional<QString>& name) {
    return name ? std::optional<SourcePublisher>(SourcePublisher{*name}) : std::nullopt;
}

QList<SourceBrowseEntry> SourceEntryMapping::mapVideos(const QList<PlaylistVideo>& videos, int firstPosition,
                                                       VideoPlatform platform,
                                                       const std::optional<SourcePublisher>& publisher) {
    QList<SourceBrowseEntry> entries;
    entries.reserve(videos.size());
    // With firstPosition 21 the video at i = 0 gets position 21 and the one at i = 19 gets 40, so
    // rows on later pages keep their place in the whole listing.
    for (qsizetype i = 0; i < videos.size(); ++i)
        entries.append(entryOfPlaylistVideo(videos.at(i), int(firstPosition + i), platform, publisher));
    return entries;
}

// Positions travel with the videos instead of being counted here, so gaps in the numbering
// survive. Note that publisher comes before platform, the reverse of mapVideos.
QList<SourceBrowseEntry>
SourceEntryMapping::mapPositionedVideos(const QList<PositionedValue<PlaylistVideo>>& videos,
                                        const std::optional<SourcePublisher>& publisher,
                                        VideoPlatform platform) {
    QList<SourceBrowseEntry> entries;
    entries.reserve(videos.size());
    for (const PositionedValue<PlaylistVideo>& video : videos)
        entries.append(entryOfPlaylistVideo(video.value, video.position, platform, publisher));
    return entries;
}

// Leaves position untouched, because one extraction does not know its place in a listing;
// mapDirectInfo sets it afterwards.
SourceBrowseEntry SourceEntryMapping::mapExtractedMedia(const YtDlpVideoInfo& info, const QString& url,
                                                        const QString& canonicalUrl, VideoPlatform platform) {
    SourceBrowseEntry entry;
    entry.platform = platform;
    entry.kind = SourceEntryKind::media;
    entry.canonicalId = info.id;
    entry.url = url;
    entry.canonicalUrl = canonicalUrl;
    entry.title = info.title;
    entry.thumbnail = info.thumbnail;
    entry.publisher = publisherNamed(info.uploader);
    SourceEntryValues::applyAvailability(entry, info.availability, info.liveStatus);
    entry.releaseTimestamp = info.releaseTimestamp;
    return entry;
}

SourceBrowseEntry SourceEntryMapping::mapDirectInfo(const YtDlpVideoInfo& info, const QString& url,
                                                    int position) {
    // A missing or blank page address falls back to the requested one, so platform detection has
    // an address to work on.
    const QString canonicalUrl = SourceEntryValues::nonBlank(info.webpageUrl).value_or(url);
    const VideoPlatform detected = PlatformDetector::detectPlatform(canonicalUrl);
    // The given url stays as the row's url, while the platform is judged by the canonical address;
    // a short link that resolves to a known site is therefore filed under that site.
    SourceBrowseEntry entry = mapExtractedMedia(
        info, url, canonicalUrl, detected == VideoPlatform::unknown ? VideoPlatform::youtube : detected);
    entry.position = position;
    return entry;
}

// The anchor entry is checked apart from the rows because it may not be among them. Empty entries
// with no anchor give false.
bool SourceEntryMapping::anySupportsLiveWatch(const QList<SourceBrowseEntry>& entries,
                                              const std::optional<SourceBrowseEntry>& anchorEntry) {
    return std::any_of(entries.cbegin(), entries.cend(), &SourceEntryValues::supportsLiveWatch) ||
           (anchorEntry && SourceEntryValues::supportsLiveWatch(*anchorEntry));
}

// Identity, texts and thumbnail of the result are not set here; the TikTok adapter, for one,
// copies them from the entry after this call.
void SourceEntryMapping::fillSingleMedia(SourceBrowseResult& result, const SourceBrowseEntry& entry,
                                         const QString& input, VideoPlatform platform)
{
    result.platform = platform;
    result.kind = SourceKind::singleMedia;
    result.stability = SourceStability::fixed;
    result.sourceUrl = input;
    result.canonicalUrl = entry.canonicalUrl;
    result.publisher = entry.publisher;
    result.totalCount = 1;
    result.page.entries = {entry};
    result.page.hasMore = false;
    result.capabilities = {SourceCapability::select, SourceCapability::directDownload};
}

// Page rows, total count and capabilities are left to the caller.
void SourceEntryMapping::fillPlaylistSource(SourceBrowseResult& result, const PlaylistInfo& info,
                                            VideoPlatform platform, const QString& input, bool mix)
{
    result.platform = platform;
    // Kind and stability both follow the mix flag and must change together, or a mix would be
    // described as a fixed list.
    result.kind = mix ? SourceKind::invocationSnapshot : SourceKind::fixedCollection;
    result.stability = mix ? SourceStability::invocationSnapshot : SourceStability::fixed;
    result.sourceUrl = input;
    result.title = info.title;
    // A blank id or address becomes an absent value, so code that tests for presence is not misled
    // by an empty string.
    result.canonicalId = SourceEntryValues::nonBlank(info.id);
    result.canonicalUrl = SourceEntryValues::nonBlank(info.webpageUrl);
    result.description = info.description;
    result.thumbnail = info.thumbnail;
    result.publisher = publisherNamed(info.uploader);
}

} // namespace korvel

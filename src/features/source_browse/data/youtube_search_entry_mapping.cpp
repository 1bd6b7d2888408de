/*
 * Turns YouTube search results into page rows by recasting each as a listed video and sending it
 * through the shared playlist mapping. That mapping marks every row as media, so a second pass
 * corrects the kind from the original results. The two passes are matched by index.
 */
#include "features/source_browse/data/youtube_search_entry_mapping.h"

#include "core/utils/url/safe_uri.h"
#include "features/media_types/domain/playlist_video.h"
#include "features/source_browse/data/source_entry_mapping.h"

namespace korvel {

namespace {

// Both the path and a non-blank list parameter are needed. /playlist?list=abc counts, while
// /watch?v=x&list=abc does not, since it opens a video, and neither does /playlist?list= with
// nothing after it.
bool isPlaylistPage(const QString& url)
{
    const std::optional<Uri> uri = Uri::tryParse(url);
    if (!uri)
        return false;
    QString path = uri->path().toLower();
    // Strips every trailing slash, so /playlist/ compares equal to /playlist. A path of only
    // slashes ends up empty and stops the loop.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path != QLatin1String("/playlist"))
        return false;
    // A parameter may be repeated, so all its values are looked at and one non-blank value is
    // enough.
    for (const auto& [name, values] : SafeUriQuery::safeQueryParametersAll(*uri)) {
        if (name.toLower() != QLatin1String("list"))
            continue;
        for (const QString& value : values) {
            if (!value.trimmed().isEmpty())
                return true;
        }
    }
    return false;
}

// The listing facts a page row is made of, as a listed video carries them.
PlaylistVideo asListedVideo(const YouTubeSearchResult& result)
{
    PlaylistVideo video;
    video.id = result.id;
    video.title = result.title;
    video.url = result.url;
    video.thumbnail = result.thumbnail;
    video.durationSeconds = result.durationSeconds;
    video.channel = result.channel;
    video.channelId = result.channelId;
    video.viewCount = result.viewCount;
    video.uploadDate = result.uploadDate;
    video.liveStatus = result.liveStatus;
    video.releaseTimestamp = result.releaseTimestamp;
    video.availability = result.availability;
    return video;
}

} // namespace

SourceEntryKind YouTubeSearchEntryMapping::entryKind(const YouTubeSearchResult& result)
{
    // The channel test comes first, so a channel result is never judged by its address.
    if (result.isChannel())
        return SourceEntryKind::publisher;
    return isPlaylistPage(result.url) ? SourceEntryKind::collection : SourceEntryKind::media;
}

QList<SourceBrowseEntry>
YouTubeSearchEntryMapping::mapResults(const QList<PositionedValue<YouTubeSearchResult>>& results)
{
    QList<PositionedValue<PlaylistVideo>> videos;
    videos.reserve(results.size());
    for (const PositionedValue<YouTubeSearchResult>& result : results)
        videos.append({asListedVideo(result.value), result.position});
    // Passing no publisher makes the mapping use each result's own channel, which suits a list
    // drawn from many channels.
    QList<SourceBrowseEntry> entries = SourceEntryMapping::mapPositionedVideos(videos, std::nullopt);
    // Needs exactly one entry per result in the same order, which mapPositionedVideos keeps. If it
    // ever skipped a video, kinds would land on the wrong rows.
    for (qsizetype i = 0; i < entries.size(); ++i)
        entries[i].kind = entryKind(results.at(i).value);
    return entries;
}

} // namespace korvel

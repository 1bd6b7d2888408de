/*
 * Helpers over a listing's videos: whether an entry can be picked, and how its duration, views and
 * thumbnail are presented. Missing values give empty results instead of placeholders.
 */
#include "features/playlists/domain/youtube_playlist_state.h"

namespace korvel {

// The order is that of iterating selectedVideosById, not the listing's;
// PlaylistSheetRules::downloadOrder() restores the listing order.
QList<PlaylistVideo> YouTubePlaylistState::selectedVideos() const
{
    QList<PlaylistVideo> videos;
    videos.reserve(selectedVideosById.size());
    for (const auto& entry : selectedVideosById)
        videos.append(entry.second);
    return videos;
}

bool isPlaylistVideoGone(const PlaylistVideo& video)
{
    const std::optional<QString> tag = video.availabilityTag();
    // A video without a tag counts as present, and the two tags are matched exactly, including
    // case.
    return tag && (*tag == u"unavailable" || *tag == u"removed");
}

bool isPlaylistVideoSelectable(const PlaylistVideo& video)
{
    return !isPlaylistVideoGone(video) && !video.needsEntitledAccount();
}

QString formattedPlaylistDuration(const PlaylistVideo& video)
{
    if (!video.durationSeconds)
        return {};
    const qint64 seconds = *video.durationSeconds;
    const qint64 hours = seconds / 3600;
    // Minutes wrap at 60 because hours are written separately: 3725 seconds give "1:02:05", and 65
    // seconds give "01:05".
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg((seconds / 60) % 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + minutesAndSeconds : minutesAndSeconds;
}

QString formattedPlaylistViewCount(const PlaylistVideo& video)
{
    if (!video.viewCount)
        return {};
    const qint64 n = *video.viewCount;
    // Thresholds run from large to small, with one decimal: 1,500,000 gives "1.5M views". Counts
    // below 1000 are written in full before the thousands case is reached.
    if (n >= 1'000'000'000)
        return QString::number(double(n) / 1e9, 'f', 1) + QStringLiteral("B views");
    if (n >= 1'000'000)
        return QString::number(double(n) / 1e6, 'f', 1) + QStringLiteral("M views");
    if (n < 1000)
        return QString::number(n) + QStringLiteral(" views");
    return QString::number(double(n) / 1e3, 'f', 1) + QStringLiteral("K views");
}

std::optional<QString> highQualityPlaylistThumbnail(const PlaylistInfo& info)
{
    if (!info.thumbnail)
        return std::nullopt;
    if (!info.thumbnail->contains(QStringLiteral("ytimg.com")) && !info.thumbnail->contains(QStringLiteral("youtube.com")))
        return info.thumbnail;
    QString url = *info.thumbnail;
    // The slash and dot limit the match to the plain file name, so "/default.jpg" changes while
    // "/hqdefault.jpg" stays as it is.
    return url.replace(QStringLiteral("/default."), QStringLiteral("/hqdefault."));
}

} // namespace korvel

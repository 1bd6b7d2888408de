/*
 * Builds YouTube addresses from a video id: the watch page through QUrlQuery and a fully encoded
 * QUrl, the still by joining strings with the id unchanged.
 */
#include "features/playlists/domain/youtube_watch_url.h"

#include <QUrl>
#include <QUrlQuery>

namespace korvel {

QString youtubeWatchPageUrl(const QString& videoId)
{
    QUrl url(QStringLiteral("https://www.youtube.com/watch"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), videoId);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString youtubeMaxResolutionThumbnailUrl(const QString& videoId)
{
    return QStringLiteral("https://i.ytimg.com/vi/") + videoId + QStringLiteral("/maxresdefault.jpg");
}

} // namespace korvel

#include "features/youtube_search/domain/youtube_urls.h"

#include <QUrl>
#include <QUrlQuery>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

QString youTubeUrl(const QString& path, const QString& key, const QString& value) {
    QUrl url(QString::fromLatin1(kYouTubeOrigin) + path);
    QUrlQuery query;
    query.addQueryItem(key, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

QString youTubeWatchUrl(const QString& id) {
    return youTubeUrl(u"/watch"_s, u"v"_s, id);
}

} // namespace korvel

/*
 * Builds the origin text of a URL, leaving out port 443 for https and port 80 for any other
 * scheme.
 */
#include "core/utils/url/web_origin.h"

namespace korvel {

QString webOrigin(const QUrl& url) {
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    QString origin = url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    if (url.port() != -1 && url.port() != defaultPort)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

} // namespace korvel

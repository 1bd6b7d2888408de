#include "features/browser/domain/web_address.h"

namespace korvel {

namespace {

bool isWebScheme(const QString& scheme) {
    return scheme == u"http" || scheme == u"https";
}

// "site.test/clips" parses as a relative path and "localhost:8080" as the
// scheme "localhost"; both are hosts the person typed without a scheme.
bool namesNoScheme(const QString& text) {
    const qsizetype separator = text.indexOf(u"://");
    if (separator < 0)
        return true;
    const QString scheme = text.left(separator);
    for (const QChar c : scheme) {
        if (!c.isLetterOrNumber() && c != u'+' && c != u'-' && c != u'.')
            return true;
    }
    return false;
}

} // namespace

std::optional<QUrl> WebAddress::normalize(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(u' '))
        return std::nullopt;
    const QString lowered = trimmed.toLower();
    // Schemes that never load a web page are refused before "https://" could
    // be put in front of them.
    for (const char* refused : {"javascript:", "data:", "file:", "about:", "mailto:", "korvel:", "blob:"}) {
        if (lowered.startsWith(QLatin1String(refused)))
            return std::nullopt;
    }
    const QUrl url(namesNoScheme(trimmed) ? QStringLiteral("https://") + trimmed : trimmed, QUrl::StrictMode);
    if (!url.isValid() || !isWebScheme(url.scheme().toLower()) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool WebAddress::isLoadable(const QUrl& url) {
    return isWebScheme(url.scheme().toLower()) || url.isEmpty() || url == QUrl(QStringLiteral("about:blank"));
}

bool WebAddress::mayOpenOutside(const QUrl& url) {
    if (url.scheme().compare(u"mailto", Qt::CaseInsensitive) == 0)
        return url.isValid() && !url.path().isEmpty();
    return normalize(url.toString()).has_value() && !url.scheme().isEmpty();
}

QString WebAddress::displayHost(const QUrl& url) {
    return QString::fromLatin1(QUrl::toAce(url.host()));
}

} // namespace korvel

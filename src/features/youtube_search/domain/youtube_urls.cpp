/*
 * Builds YouTube addresses and reads video ids back out of them. previewAddress ties the two
 * together: previewVideoId looks for an id in the result's own id and then in its address, and
 * youTubeWatchUrl turns what it finds into a watch page through youTubeUrl. An id taken from
 * either place has to pass isYouTubeVideoId first.
 */
#include "features/youtube_search/domain/youtube_urls.h"

#include "core/utils/url/safe_uri.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

QString youTubeUrl(const QString& path, const QString& key, const QString& value) {
    QUrl url(QString::fromLatin1(kYouTubeOrigin) + path);
    QUrlQuery query;
    // Encoding the value beforehand keeps its delimiters from splitting the query: "a+b&c" travels
    // as "a%2Bb%26c".
    query.addQueryItem(key, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

QString youTubeWatchUrl(const QString& id) {
    return youTubeUrl(u"/watch"_s, u"v"_s, id);
}

namespace {

constexpr QStringView kYouTubeMainDomain = u"youtube.com";
constexpr QStringView kYouTubeShortDomain = u"youtu.be";

std::optional<QString> idOrNone(const QString& text) {
    return isYouTubeVideoId(text) ? std::optional<QString>(text) : std::nullopt;
}

// The segment after the first `marker`: found means the search ends there,
// with or without an id; none when the marker is missing or last.
std::optional<std::optional<QString>> afterMarker(const QStringList& segments, const QString& marker) {
    const qsizetype at = segments.indexOf(marker);
    if (at < 0 || at + 1 >= segments.size())
        return std::nullopt;
    return idOrNone(segments.at(at + 1));
}

} // namespace

bool isWebPageAddress(const QString& url) {
    // Strict parsing rejects a malformed address instead of repairing it.
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && (parsed.scheme() == u"https"_s || parsed.scheme() == u"http"_s) &&
           !parsed.host().isEmpty();
}

bool isYouTubeVideoId(const QString& text) {
    static const QRegularExpression pattern(u"^[A-Za-z0-9_-]{11}$"_s);
    return pattern.match(text).hasMatch();
}

std::optional<QString> previewVideoId(const QString& id, const QString& url) {
    // A usable id of its own settles the matter, and the address is not even parsed.
    if (const std::optional<QString> own = idOrNone(id.trimmed()))
        return own;
    const std::optional<Uri> parsed = Uri::tryParse(url.trimmed());
    if (!parsed)
        return std::nullopt;
    const QString host = parsed->host().toLower();
    const QStringList segments = SafeUriPath::safePathSegments(*parsed);
    // Short links carry the id as the first path segment and have no "v" key or marker, so they
    // are handled before the rest.
    if (host.contains(kYouTubeShortDomain))
        return segments.isEmpty() ? std::nullopt : idOrNone(segments.first());
    if (!host.contains(kYouTubeMainDomain))
        return std::nullopt;
    // The first "v" decides: if its value is no id, later ones are ignored and the path markers
    // are tried.
    for (const auto& [key, value] : SafeUriQuery::safeQueryParameters(*parsed)) {
        if (key != u"v"_s)
            continue;
        if (isYouTubeVideoId(value))
            return value;
        break;
    }
    for (const QString& marker : {u"embed"_s, u"shorts"_s}) {
        // The outer optional tells whether a segment follows the marker, the inner one whether it
        // is an id. So "/embed/" followed by something else ends with none and "shorts" is not
        // tried.
        if (const std::optional<std::optional<QString>> found = afterMarker(segments, marker))
            return *found;
    }
    return std::nullopt;
}

QString previewAddress(const QString& id, const QString& url) {
    const std::optional<QString> video = previewVideoId(id, url);
    return video ? youTubeWatchUrl(*video) : url;
}

bool isYouTubeHost(const QString& host) {
    const QString lower = host.toLower();
    for (const QStringView domain : {kYouTubeMainDomain, kYouTubeShortDomain, QStringView(u"youtube-nocookie.com")}) {
        // The added dot limits the suffix match to real subdomains: "m.youtube.com" matches,
        // "myyoutube.com" does not.
        if (lower == domain || lower.endsWith(u'.' + domain.toString()))
            return true;
    }
    return false;
}

} // namespace korvel

/*
 * Reads and builds Instagram URLs with string rules alone, without any request. Reading runs in
 * steps: a URL is parsed leniently, its host is checked, its path is cut into non-blank segments,
 * and the first segment is tested as a profile name. Building starts from such a name or from a
 * shortcode and puts it into an https URL on the www host.
 */
#include "features/extraction/domain/extraction/instagram_urls.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace korvel::InstagramProfile {

namespace {

const QString kWwwHost = QStringLiteral("www.instagram.com");

// Dropping blank segments makes "/some.name//reels/" and "/some.name/reels" read alike.
QStringList nonBlankSegments(const QUrl& url) {
    QStringList segments;
    for (const QString& segment : url.path().split(QLatin1Char('/'))) {
        if (!segment.trimmed().isEmpty())
            segments.append(segment);
    }
    return segments;
}

QUrl lenient(const QString& url) {
    return QUrl(url.trimmed(), QUrl::TolerantMode);
}

QString wwwUrl(const QString& path) {
    return QStringLiteral("https://") + kWwwHost + path;
}

} // namespace

// The leading dot in the suffix admits subdomains but not a host such as "notinstagram.com".
bool isInstagramHost(const QString& host) {
    const QString lower = host.toLower();
    return lower == QStringLiteral("instagram.com") || lower == kWwwHost ||
           lower == QStringLiteral("m.instagram.com") || lower == QStringLiteral("instagr.am") ||
           lower.endsWith(QStringLiteral(".instagram.com"));
}

// Reserved words are Instagram's own first path segments, so "/p/AbC/" is not read as the profile
// "p".
bool isProfileUsername(const QString& text) {
    const QString name = text.trimmed();
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._]+$"));
    static const QStringList reserved{"about", "accounts", "api",  "challenge", "direct",  "explore", "oauth",
                                      "p",     "privacy",  "reel", "reels",     "stories", "tv"};
    return !name.isEmpty() && !name.startsWith(QLatin1Char('@')) && name.size() <= 30 &&
           allowed.match(name).hasMatch() && !reserved.contains(name.toLower());
}

// QUrl finds no host in text without a scheme, so "instagram.com/some.name" gives none.
std::optional<QString> usernameFromUrl(const QString& url) {
    const QUrl parsed = lenient(url);
    if (!parsed.isValid() || !isInstagramHost(parsed.host()))
        return std::nullopt;
    const QStringList segments = nonBlankSegments(parsed);
    if (segments.isEmpty() || !isProfileUsername(segments.first()))
        return std::nullopt;
    return segments.first().trimmed();
}

// "/some.name/reels/" keeps the reels listing; another page of the profile, such as
// "/some.name/tagged/", becomes "/some.name/posts/".
std::optional<QString> collectionUrl(const QString& url) {
    const auto username = usernameFromUrl(url);
    if (!username)
        return std::nullopt;
    const QStringList segments = nonBlankSegments(lenient(url));
    const bool reels = segments.size() > 1 && segments[1].toLower() == QStringLiteral("reels");
    return wwwUrl(QLatin1Char('/') + *username +
                  (reels ? QStringLiteral("/reels/") : QStringLiteral("/posts/")));
}

// Without a name from either source the URL comes back unchanged.
QString rootUrl(const QString& url, const std::optional<QString>& username) {
    const auto name = username ? username : usernameFromUrl(url);
    return name ? wwwUrl(QLatin1Char('/') + *name + QLatin1Char('/')) : url;
}

std::optional<QString> permalinkFromShortcode(const std::optional<QString>& shortcode,
                                              const std::optional<QString>& kind) {
    if (!shortcode || shortcode->trimmed().isEmpty())
        return std::nullopt;
    const bool reel = kind && kind->trimmed().toLower() == QStringLiteral("reel");
    return wwwUrl((reel ? QStringLiteral("/reel/") : QStringLiteral("/p/")) + shortcode->trimmed() +
                  QLatin1Char('/'));
}

// Looks at the path only, not the host, and keeps the code's case: "/reel/AbC/" gives "AbC", while
// "/some.name/reel/AbC/" gives none.
std::optional<QString> shortcodeFromUrl(const QString& url) {
    const QStringList segments = nonBlankSegments(lenient(url));
    static const QStringList kinds{"p", "reel", "tv"};
    if (segments.size() >= 2 && kinds.contains(segments[0].toLower()))
        return segments[1];
    return std::nullopt;
}

} // namespace korvel::InstagramProfile

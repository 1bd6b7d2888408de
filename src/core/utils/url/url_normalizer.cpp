/*
 * Turns URLs into text keys so that different spellings of one address compare equal. normalize
 * and extractionCacheKey share a shape: trim, parse, rewrite known hosts, drop tracking
 * parameters, sort the rest by key and join the parts. They differ in host rules, removal lists
 * and query encoding, so a key from one must not be compared with a key from the other. Input that
 * cannot be parsed falls back to lower-cased text.
 */
#include "core/utils/url/url_normalizer.h"

#include "core/utils/url/host_match.h"
#include "core/utils/url/safe_uri.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// Names must be in lower case here, because normalize lowers a key before looking it up.
const QSet<QString>& trackingParameters()
{
    static const QSet<QString> names{
        u"utm_source"_s, u"utm_medium"_s, u"utm_campaign"_s, u"utm_term"_s, u"utm_content"_s, u"_ga"_s,
        u"_gid"_s,       u"_gac"_s,       u"gclid"_s,        u"dclid"_s,    u"gbraid"_s,      u"wbraid"_s,
        u"fbclid"_s,     u"igshid"_s,     u"igsh"_s,         u"utm_name"_s, u"epik"_s,        u"mc_eid"_s,
        u"mc_cid"_s,     u"ref"_s,        u"ref_src"_s,      u"ref_url"_s,  u"referrer"_s,    u"source"_s,
        u"si"_s,         u"pp"_s,         u"feature"_s};
    return names;
}

// Looked up as written, so "UTM_SOURCE" is not matched. A name added here does not affect
// normalize, nor the other way round.
const QSet<QString>& extractionCacheRemovals()
{
    static const QSet<QString> names{u"utm_source"_s, u"utm_medium"_s, u"utm_campaign"_s, u"utm_term"_s,
                                     u"utm_content"_s, u"si"_s,         u"feature"_s,      u"ref"_s,
                                     u"fbclid"_s,      u"gclid"_s,      u"igshid"_s,       u"igsh"_s};
    return names;
}

// Names this short are dropped by domain only; for other hosts "s" and "t" stay in the key.
// Callers pass the host after alias rewriting.
QSet<QString> hostShareParameters(const QString& host)
{
    if (hostMatchesAnyDomain(host, {"twitter.com"_L1, "x.com"_L1}))
        return {u"s"_s, u"t"_s};
    if (hostMatchesAnyDomain(host, {"youtube.com"_L1, "twitch.tv"_L1, "bilibili.com"_L1, "facebook.com"_L1}))
        return {u"t"_s};
    return {};
}

// Exact matches on a lower-cased host; "twitter.com" is absent because it is the name the aliases
// are rewritten to.
bool isTwitterAlias(const QString& host)
{
    static const QSet<QString> aliases{u"x.com"_s, u"www.x.com"_s, u"mobile.x.com"_s, u"www.twitter.com"_s,
                                       u"mobile.twitter.com"_s};
    return aliases.contains(host);
}

// The size test leaves "/" alone; "/a/" becomes "/a".
QString withoutOneTrailingSlash(const QString& path)
{
    return path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
}

// Scheme, port, user info and fragment of the source are not carried over: "youtu.be/abc?list=x"
// becomes "youtube.com/watch?v=abc&list=x" under https.
Uri youtubeWatch(const QString& id, const Uri& source)
{
    QString query;
    if (SafeUriQuery::hasReadableQuery(source)) {
        QueryMap map{{u"v"_s, id}};
        for (const auto& [key, value] : SafeUriQuery::safeQueryParameters(source))
            setQueryValue(map, key, value);
        query = Uri::buildQuery(map);
    } else {
        // The unreadable query is appended raw, so it stays unreadable and normalize takes its raw
        // branch too.
        query = u"v="_s + Uri::encodeQueryComponent(id) + u"&"_s + source.query();
    }
    return Uri::parse(u"https://youtube.com/watch?"_s + query);
}

std::optional<Uri> canonicalizePlatformAlias(const Uri& uri)
{
    // pathSegments would throw on a path that does not decode, so such a URL keeps its host.
    if (!SafeUriPath::hasReadablePath(uri))
        return std::nullopt;
    const QString& host = uri.host();
    const QStringList segments = uri.pathSegments();
    if (host == "youtu.be"_L1 || host == "www.youtu.be"_L1) {
        if (!segments.isEmpty() && !segments.first().isEmpty())
            return youtubeWatch(segments.first(), uri);
        return std::nullopt;
    }
    const bool youtubeSubdomain = host == "m.youtube.com"_L1 || host == "music.youtube.com"_L1;
    if (youtubeSubdomain || host == "youtube.com"_L1 || host == "www.youtube.com"_L1) {
        if (segments.size() >= 2 && (segments[0] == "shorts"_L1 || segments[0] == "embed"_L1))
            return youtubeWatch(segments[1], uri);
        if (youtubeSubdomain)
            return uri.withHost(u"youtube.com"_s);
    }
    if (host == "m.facebook.com"_L1)
        return uri.withHost(u"facebook.com"_s);
    if (isTwitterAlias(host))
        return uri.withHost(u"twitter.com"_s);
    if (host.startsWith("www."_L1))
        return uri.withHost(host.mid(4));
    return std::nullopt;
}

QString lowerBeforeFragment(const QString& text)
{
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    return (hash < 0 ? text : text.left(hash)).toLower();
}

Uri canonicalizeForExtractionCache(const Uri& uri)
{
    const QString& host = uri.host();
    if (host == "youtu.be"_L1) {
        const QStringList segments = uri.pathSegments();
        if (!segments.isEmpty() && !segments.first().isEmpty())
            return Uri::parse(u"https://www.youtube.com/watch?v="_s + segments.first());
    }
    if (host.contains("youtube.com"_L1)) {
        // One a thread, as the keys are made on several.
        thread_local const QRegularExpression pathId(u"^/(shorts|embed|v)/([a-zA-Z0-9_-]+)"_s);
        QString id;
        const auto match = pathId.match(uri.path());
        if (match.hasMatch()) {
            id = match.captured(2);
        } else if (SafeUriQuery::hasReadableQuery(uri)) {
            for (const auto& [key, value] : uri.queryParameters()) {
                if (key == "v"_L1)
                    id = value;
            }
        }
        if (!id.isEmpty())
            return Uri::parse(u"https://www.youtube.com/watch?v="_s + id);
        return uri.withHost(u"www.youtube.com"_s);
    }
    if (isTwitterAlias(host))
        return uri.withHost(u"twitter.com"_s);
    if (host == "facebook.com"_L1 || host == "m.facebook.com"_L1)
        return uri.withHost(u"www.facebook.com"_s);
    if (host == "instagram.com"_L1)
        return uri.withHost(u"www.instagram.com"_s);
    if (host == "tiktok.com"_L1)
        return uri.withHost(u"www.tiktok.com"_s);
    return uri;
}

} // namespace

namespace UrlNormalizer {

QString normalize(const std::optional<QString>& url)
{
    if (!url)
        return {};
    const QString trimmed = url->trimmed();
    if (trimmed.isEmpty())
        return {};
    std::optional<Uri> parsed = Uri::tryParse(trimmed);
    // Text such as "localhost:8080" parses as scheme and path without a host, so it is compared as
    // plain text.
    if (!parsed || parsed->host().isEmpty())
        return lowerBeforeFragment(trimmed);
    const Uri uri = canonicalizePlatformAlias(*parsed).value_or(*parsed);

    QString query;
    if (SafeUriQuery::hasReadableQuery(uri)) {
        const QSet<QString> share = hostShareParameters(uri.host());
        QueryMapAll all = uri.queryParametersAll();
        all.removeIf([&](const auto& entry) {
            // Lowered for the lookup only; a kept key retains its case.
            const QString key = entry.first.toLower();
            return trackingParameters().contains(key) || share.contains(key);
        });
        // An entry holds all values of its key, so sorting moves keys but leaves the order of
        // values: "b=2&a=1&b=1" becomes "a=1&b=2&b=1".
        std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList pairs;
        for (const auto& [key, values] : all) {
            // Keys and values go in decoded, so "q=%41" and "q=A" agree; the result is for
            // comparing, not for opening.
            for (const QString& value : values)
                pairs.append(key + QLatin1Char('=') + value);
        }
        query = pairs.join(QLatin1Char('&'));
    } else {
        query = uri.query();
    }

    QString port;
    // parse has already dropped 80 for http and 443 for https, so a port found here is not the
    // default.
    if (uri.port() && (uri.scheme() == "http"_L1 || uri.scheme() == "https"_L1))
        port = QLatin1Char(':') + QString::number(*uri.port());
    // User info and fragment are left out, and the path keeps its case.
    QString key = uri.scheme() + u"://"_s + uri.authorityHost() + port + withoutOneTrailingSlash(uri.path());
    if (!query.isEmpty())
        key += QLatin1Char('?') + query;
    return key;
}

bool same(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b)
        return false;
    const QString keyA = normalize(a);
    // Blank input gives an empty key, which equals nothing, not even another blank.
    return !keyA.isEmpty() && keyA == normalize(b);
}

QString extractionCacheKey(const QString& url)
{
    const QString trimmed = url.trimmed();
    const QString fallback = trimmed.toLower();
    try {
        const Uri uri = canonicalizeForExtractionCache(Uri::parse(trimmed));
        if (!SafeUriQuery::hasReadableQuery(uri))
            return fallback;
        const QSet<QString> share = hostShareParameters(uri.host());
        QueryMap map = uri.queryParameters();
        map.removeIf([&](const auto& e) { return extractionCacheRemovals().contains(e.first) || share.contains(e.first); });
        std::stable_sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // buildQuery escapes keys and values again, where normalize joins them decoded.
        const QString query = map.isEmpty() ? QString() : QLatin1Char('?') + Uri::buildQuery(map);
        const QString port = uri.port() ? QLatin1Char(':') + QString::number(*uri.port()) : QString();
        return uri.scheme() + u"://"_s + uri.authorityHost() + port + withoutOneTrailingSlash(uri.path()) + query;
    } catch (...) {
        // Reached when parsing or decoding the path throws; the whole trimmed text, fragment
        // included, then serves as the key.
        return fallback;
    }
}

} // namespace UrlNormalizer

} // namespace korvel

/*
 * Classifies a copied text in two stages: classify checks that it is an http or https address and
 * detects the site, then a rule for that site reads the path, host or query to find the kind of
 * page, its ids and, for some sites, a start offset. The rules take a partly filled classification
 * by value and complete it through typed. The first test that fits decides, so the order of the
 * tests is part of a rule. An address that fits no rule ends as unknown, while notUrl is kept for
 * text that is no such address.
 */
#include "features/download_submission/domain/url_pattern_service.h"

#include "core/utils/url/platform_detector.h"
#include "core/utils/url/safe_uri.h"
#include "core/utils/url/uri.h"

#include <QRegularExpression>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;
using Seconds = std::chrono::seconds;

// Names are compared exactly, case included. A key present with an empty value still gives a
// value, unlike a missing key.
std::optional<QString> queryValue(const QueryMap& query, QLatin1StringView key) {
    for (const auto& [name, value] : query)
        if (name == key)
            return value;
    return std::nullopt;
}

std::optional<QString> captured(const QRegularExpression& pattern, const QString& text) {
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// Settles on the first of the three keys that is present: t=90 gives 90 seconds at once, while
// t=abc ends the search without trying start or time_continue, and the fragment is read instead.
std::optional<Seconds> parseTimestamp(const Uri& uri) {
    const QueryMap query = SafeUriQuery::safeQueryParameters(uri);
    for (const QLatin1StringView key : {"t"_L1, "start"_L1, "time_continue"_L1}) {
        if (const auto value = queryValue(query, key)) {
            if (const auto offset = UrlPatternService::parseTimeString(*value))
                return offset;
            break;
        }
    }
    static const QRegularExpression fragmentTime(u"t=([\\dhms]+)"_s);
    if (const QString fragment = uri.fragment(); !fragment.isEmpty())
        if (const auto written = captured(fragmentTime, fragment))
            return UrlPatternService::parseTimeString(*written);
    return std::nullopt;
}

UrlClassification typed(UrlClassification base, UrlType type, std::optional<QString> id = {}) {
    base.urlType = type;
    base.itemId = std::move(id);
    return base;
}

UrlClassification youtube(UrlClassification base, const Uri& uri) {
    static const QRegularExpression live(u"^/live/([a-zA-Z0-9_-]{11})"_s);
    const QString& path = uri.path();
    const QueryMap query = SafeUriQuery::safeQueryParameters(uri);
    // Has to come before the video patterns below, which also contain a /live/ form and would turn
    // the same address into a plain video.
    if (const auto id = captured(live, path)) {
        base.startTimestamp = parseTimestamp(uri);
        return typed(std::move(base), UrlType::live, id);
    }
    if (path == "/results"_L1 && queryValue(query, "search_query"_L1))
        return typed(std::move(base), UrlType::search);
    if (path == "/playlist"_L1) {
        // Without a list value the address goes on to the tests below. With one, the list id is
        // stored as both the item id and the playlist id.
        if (const auto list = queryValue(query, "list"_L1)) {
            base.playlistId = list;
            return typed(std::move(base), UrlType::playlist, list);
        }
    }
    for (const QLatin1StringView prefix : {"/@"_L1, "/c/"_L1, "/channel/"_L1, "/user/"_L1})
        if (path.startsWith(prefix))
            return typed(std::move(base), UrlType::channel);
    static const QList<QRegularExpression> videoIds{
        QRegularExpression(u"[?&]v=([a-zA-Z0-9_-]{11})"_s),
        QRegularExpression(QRegularExpression::escape(QString(ShortLinkHosts::kYouTube)) + u"/([a-zA-Z0-9_-]{11})"_s),
        QRegularExpression(u"/shorts/([a-zA-Z0-9_-]{11})"_s),
        QRegularExpression(u"/embed/([a-zA-Z0-9_-]{11})"_s),
        QRegularExpression(u"/live/([a-zA-Z0-9_-]{11})"_s),
    };
    // These run on the whole address and not on the path, because the id may sit in the query or
    // right after the short host. A video opened from a playlist stays a video and keeps the list
    // in playlistId.
    for (const QRegularExpression& pattern : videoIds) {
        if (const auto id = captured(pattern, base.rawUrl)) {
            base.startTimestamp = parseTimestamp(uri);
            base.playlistId = queryValue(query, "list"_L1);
            return typed(std::move(base), UrlType::video, id);
        }
    }
    return typed(std::move(base), UrlType::unknown);
}

UrlClassification tiktok(UrlClassification base, const Uri& uri) {
    static const QRegularExpression post(u"^/@[\\w.-]+/(?:video|photo)/(\\d+)"_s);
    static const QRegularExpression profile(u"^/@[\\w.-]+/?$"_s);
    // The text of a short link shows no post id, so it counts as a video with itemId left empty.
    if (uri.host().contains(ShortLinkHosts::kTikTokShort) || uri.host().contains(ShortLinkHosts::kTikTokShortAlt))
        return typed(std::move(base), UrlType::video);
    // Both /@some.name/video/123 and /@some.name/photo/123 become a video with id 123; /@some.name
    // alone falls to the profile test.
    if (const auto id = captured(post, uri.path()))
        return typed(std::move(base), UrlType::video, id);
    if (profile.match(uri.path()).hasMatch())
        return typed(std::move(base), UrlType::channel);
    return typed(std::move(base), UrlType::unknown);
}

// The item pattern's capture is the id; a path of the channel pattern is a channel.
UrlClassification itemOrChannel(UrlClassification base, const Uri& uri, const QRegularExpression& item,
                                const QRegularExpression& channel) {
    // The item goes first because a channel pattern may fit item paths too: the subreddit pattern
    // has no end anchor, so it also matches /r/pics/comments/abc1, which must come out as item
    // abc1.
    if (const auto id = captured(item, uri.path()))
        return typed(std::move(base), UrlType::video, id);
    if (channel.match(uri.path()).hasMatch())
        return typed(std::move(base), UrlType::channel);
    return typed(std::move(base), UrlType::unknown);
}

UrlClassification vimeo(UrlClassification base, const Uri& uri) {
    static const QRegularExpression user(u"^/user\\d+/?$"_s);
    static const QRegularExpression video(u"^/(\\d+)/?$"_s);
    if (uri.path().startsWith("/channels/"_L1) || user.match(uri.path()).hasMatch())
        return typed(std::move(base), UrlType::channel);
    if (const auto id = captured(video, uri.path())) {
        base.startTimestamp = parseTimestamp(uri);
        return typed(std::move(base), UrlType::video, id);
    }
    return typed(std::move(base), UrlType::unknown);
}

// Judges by words in the path and extracts no id, so a post found this way has no itemId. Segments
// are lowercased and empty ones dropped: /Reel//5/ reads as reel, 5.
bool namesAPost(VideoPlatform platform, const Uri& uri) {
    QStringList segments;
    try {
        for (const QString& segment : uri.pathSegments())
            if (!segment.isEmpty())
                segments.append(segment.toLower());
    } catch (const UriFormatError&) {
        // A path whose segments cannot be read names no post; uncaught, the error would leave
        // classify.
        return false;
    }
    if (segments.isEmpty())
        return false;
    const auto anyOf = [&segments](std::initializer_list<QLatin1StringView> names) {
        for (const QString& segment : segments)
            for (const QLatin1StringView name : names)
                if (segment == name)
                    return true;
        return false;
    };
    switch (platform) {
    case VideoPlatform::facebook: {
        const QString host = uri.host().toLower();
        const QString watch = ShortLinkHosts::kFacebookWatch;
        // The added dot lets subdomains pass but not a host such as notfb.watch.
        if (host == watch || host.endsWith(u'.' + watch))
            return true;
        if (anyOf({"watch"_L1, "reel"_L1, "video"_L1, "videos"_L1, "share"_L1, "posts"_L1, "permalink"_L1,
                   "photo"_L1, "photos"_L1, "albums"_L1, "stories"_L1}))
            return true;
        for (const QLatin1StringView page : {"story.php"_L1, "permalink.php"_L1, "photo.php"_L1, "video.php"_L1})
            if (segments.last() == page)
                return true;
        return segments.size() >= 2 && segments[0] == "media"_L1 && segments[1] == "set"_L1;
    }
    case VideoPlatform::instagram:
        // /reel alone is one segment and no post; /reel/abc and /name/reel/abc are posts.
        return segments.size() >= 2
            && anyOf({"p"_L1, "reel"_L1, "reels"_L1, "tv"_L1, "stories"_L1, "s"_L1, "share"_L1});
    case VideoPlatform::threads:
        // t has to come first, as in /t/abc, while post may stand anywhere, as in /@name/post/abc.
        return segments.size() >= 2 && (segments[0] == "t"_L1 || anyOf({"post"_L1}));
    default:
        return false;
    }
}

} // namespace

std::optional<Seconds> UrlPatternService::parseTimeString(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    bool whole = false;
    const qlonglong seconds = text.toLongLong(&whole);
    // A plain number is seconds. 0 gives an offset of zero here, unlike 0s, which ends as none
    // below.
    if (whole)
        return seconds < 0 ? std::nullopt : std::optional<Seconds>(Seconds(seconds));
    static const QRegularExpression units(u"(?:(\\d+)h)?(?:(\\d+)m)?(?:(\\d+)s)?"_s);
    // Every group is optional, so the match succeeds even on unrelated text, with nothing
    // captured; an absent unit reads as 0, and all three at 0 mean none. 1h2m3s gives 3600 + 120 +
    // 3 = 3723.
    const QRegularExpressionMatch match = units.match(text);
    const auto unit = [&match](int group) { return match.captured(group).toLongLong(); };
    const qlonglong total = unit(1) * 3600 + unit(2) * 60 + unit(3);
    if (unit(1) == 0 && unit(2) == 0 && unit(3) == 0)
        return std::nullopt;
    return Seconds(total);
}

bool UrlPatternService::pointsAtAnItem(const QString& text) {
    const std::optional<Uri> uri = Uri::tryParse(text.trimmed());
    if (!uri)
        return false;
    // A query is enough even on the root path, as in /?id=5; a fragment alone is not.
    if (uri->hasQuery())
        return true;
    for (const QStringView segment : QStringView(uri->path()).split(u'/'))
        if (!segment.isEmpty())
            return true;
    return false;
}

UrlClassification UrlPatternService::classify(const QString& text) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return UrlClassification::notUrl(trimmed);
    const QString lower = trimmed.toLower();
    if (!lower.startsWith("http://"_L1) && !lower.startsWith("https://"_L1))
        return UrlClassification::notUrl(trimmed);
    const std::optional<Uri> uri = Uri::tryParse(trimmed);
    if (!uri || uri->scheme().isEmpty())
        return UrlClassification::notUrl(trimmed);
    UrlClassification base;
    base.rawUrl = trimmed;
    base.platform = PlatformDetector::detectPlatform(trimmed);
    // From here on the text is a web address, so the fallback changes from notUrl to unknown.
    base.urlType = UrlType::unknown;
    switch (base.platform) {
    case VideoPlatform::youtube:
        return youtube(std::move(base), *uri);
    case VideoPlatform::tiktok:
        return tiktok(std::move(base), *uri);
    case VideoPlatform::twitter: {
        static const QRegularExpression status(u"^/[\\w]+/status/(\\d+)"_s);
        static const QRegularExpression profile(u"^/[\\w]+/?$"_s);
        return itemOrChannel(std::move(base), *uri, status, profile);
    }
    case VideoPlatform::reddit: {
        static const QRegularExpression post(u"^/r/[\\w]+/comments/([a-z0-9]+)"_s);
        static const QRegularExpression subreddit(u"^/r/[\\w]+/?"_s);
        return itemOrChannel(std::move(base), *uri, post, subreddit);
    }
    case VideoPlatform::vimeo:
        return vimeo(std::move(base), *uri);
    case VideoPlatform::instagram:
    case VideoPlatform::facebook:
    case VideoPlatform::threads:
    {
        base.startTimestamp = parseTimestamp(*uri);
        const bool post = namesAPost(base.platform, *uri);
        return typed(std::move(base), post ? UrlType::video : UrlType::unknown);
    }
    case VideoPlatform::pinterest:
    case VideoPlatform::dailymotion:
    case VideoPlatform::soundcloud:
    case VideoPlatform::bilibili:
    case VideoPlatform::linkedin:
    case VideoPlatform::douyin:
        // These sites have no page rules: a path segment or a query makes the address a video
        // without an id, and a bare home page is unknown.
        base.startTimestamp = parseTimestamp(*uri);
        return typed(std::move(base), pointsAtAnItem(trimmed) ? UrlType::video : UrlType::unknown);
    case VideoPlatform::unknown:
        return base;
    }
    return base;
}

} // namespace korvel

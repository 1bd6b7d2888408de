/*
 * Classifies addresses by their text, without any network request. Platform detection takes the
 * host out of the address and compares it with a table of domains; the circuit key and the TikTok
 * photo test build on that result. The YouTube, Facebook and stream checks search the address text
 * itself and do not consult the table. An address that cannot be read gives unknown, false or no
 * value instead of an error.
 */
#include "core/utils/url/platform_detector.h"

#include "core/utils/url/host_match.h"
#include "core/utils/url/uri.h"

#include <QRegularExpression>
#include <array>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

struct HostRow {
    VideoPlatform platform;
    std::vector<QLatin1StringView> domains;
};

// Rows are tried from the top and the first match wins. The row count is part of the type, so a
// new row needs the 14 raised in both places.
const std::array<HostRow, 14>& hostTable()
{
    static const std::array<HostRow, 14> rows{{
        {VideoPlatform::youtube, {"youtube.com"_L1, "youtu.be"_L1}},
        {VideoPlatform::tiktok, {"tiktok.com"_L1}},
        {VideoPlatform::instagram, {"instagram.com"_L1, "instagr.am"_L1}},
        {VideoPlatform::facebook, {"facebook.com"_L1, "fb.com"_L1, "fb.watch"_L1}},
        {VideoPlatform::twitter, {"twitter.com"_L1, "x.com"_L1, "t.co"_L1}},
        {VideoPlatform::reddit, {"reddit.com"_L1, "redd.it"_L1}},
        {VideoPlatform::pinterest, {"pinterest.com"_L1, "pin.it"_L1}},
        {VideoPlatform::vimeo, {"vimeo.com"_L1}},
        {VideoPlatform::dailymotion, {"dailymotion.com"_L1, "dai.ly"_L1}},
        {VideoPlatform::soundcloud, {"soundcloud.com"_L1}},
        {VideoPlatform::bilibili, {"bilibili.com"_L1, "bilibili.tv"_L1, "b23.tv"_L1}},
        {VideoPlatform::linkedin, {"linkedin.com"_L1, "lnkd.in"_L1}},
        {VideoPlatform::douyin, {"douyin.com"_L1}},
        {VideoPlatform::threads, {"threads.net"_L1, "threads.com"_L1}},
    }};
    return rows;
}

std::optional<QString> parseHost(const QString& url)
{
    QString text = url.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Lets a pasted "youtube.com/watch" be read as a host with a path; without a scheme there is
    // no authority part to take the host from.
    if (!text.contains("://"_L1))
        text.prepend("https://"_L1);
    const auto uri = Uri::tryParse(text);
    if (!uri)
        return std::nullopt;
    QString host = uri->host();
    if (host.isEmpty())
        return std::nullopt;
    // "youtube.com." with the final root dot names the same host, but would not equal a domain in
    // the table.
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    return host;
}

} // namespace

namespace PlatformDetector {

VideoPlatform detectPlatform(const QString& url)
{
    const auto host = parseHost(url);
    if (!host)
        return VideoPlatform::unknown;
    for (const HostRow& row : hostTable()) {
        if (hostMatchesAnyOf(*host, row.domains))
            return row.platform;
    }
    return VideoPlatform::unknown;
}

QString circuitKey(const QString& url)
{
    const VideoPlatform platform = detectPlatform(url);
    if (platform != VideoPlatform::unknown)
        return name(platform);
    const auto uri = Uri::tryParse(url.trimmed());
    if (!uri || uri->host().isEmpty())
        return u"unknown"_s;
    const QString& host = uri->host();
    return host.startsWith("www."_L1) ? host.mid(4) : host;
}

std::optional<QString> extractYouTubeVideoId(const QString& url)
{
    static const std::array<QRegularExpression, 5> patterns{
        QRegularExpression(u"[?&]v=([a-zA-Z0-9_-]{11})"_s),
        QRegularExpression(u"youtu\\.be/([a-zA-Z0-9_-]{11})"_s),
        QRegularExpression(u"/embed/([a-zA-Z0-9_-]{11})"_s),
        QRegularExpression(u"/v/([a-zA-Z0-9_-]{11})"_s),
        QRegularExpression(u"/(?:shorts|live)/([a-zA-Z0-9_-]{11})"_s),
    };
    for (const auto& pattern : patterns) {
        const auto match = pattern.match(url);
        if (match.hasMatch())
            return match.captured(1);
    }
    return std::nullopt;
}

bool isTikTokPhotoUrl(const QString& url)
{
    if (detectPlatform(url) != VideoPlatform::tiktok)
        return false;
    // The word must fill the rest of its segment: "/photo/123" and "/photos" match, "/photography"
    // does not. It is matched against the path alone, so a query cannot trigger it.
    static const QRegularExpression photo(u"/(?:photo|photos)(?:/|$)"_s);
    const auto uri = Uri::tryParse(url);
    return photo.match(uri ? uri->path().toLower() : QString()).hasMatch();
}

FacebookMediaType detectFacebookMediaType(const QString& url)
{
    static const QRegularExpression share(u"/share/[rv]/"_s);
    static const QRegularExpression videos(u"/videos?/"_s);
    const QString lower = url.toLower();
    // Tested before the image marks, so an address with both kinds counts as video. The patterns
    // cover "/share/r/", "/share/v/", "/video/" and "/videos/".
    if (lower.contains("/watch"_L1) || lower.contains("/reel/"_L1) || share.match(lower).hasMatch()
        || videos.match(lower).hasMatch() || lower.contains("fb.watch/"_L1))
        return FacebookMediaType::video;
    if (lower.contains("/photo/"_L1) || lower.contains("/photo.php"_L1) || lower.contains("/media/set/"_L1)
        || lower.contains("/albums/"_L1))
        return FacebookMediaType::image;
    return FacebookMediaType::unknown;
}

bool isHlsStream(const QString& url)
{
    QString text = url.toLower();
    // Query and fragment go first, so "live.m3u8?id=1" counts as a stream while
    // "page?file=live.m3u8" does not.
    text = text.section(QLatin1Char('?'), 0, 0);
    text = text.section(QLatin1Char('#'), 0, 0);
    return text.endsWith(".m3u8"_L1);
}

bool isDirectUrl(const QString& url)
{
    return url.startsWith("http://"_L1) || url.startsWith("https://"_L1);
}

// A platform without a case of its own, including one added to the enum later, falls to the
// default and has no login address.
std::optional<QString> getLoginUrl(VideoPlatform platform)
{
    switch (platform) {
    case VideoPlatform::youtube:
        // The nested address is percent-encoded so that it stays the value of a single parameter.
        return u"https://accounts.google.com/ServiceLogin?continue=https%3A%2F%2Fwww.youtube.com%2F"_s;
    case VideoPlatform::instagram:
        return u"https://www.instagram.com/accounts/login"_s;
    case VideoPlatform::facebook:
        return u"https://www.facebook.com/login"_s;
    case VideoPlatform::tiktok:
        return u"https://www.tiktok.com/login"_s;
    case VideoPlatform::twitter:
        return u"https://twitter.com/i/flow/login"_s;
    case VideoPlatform::reddit:
        return u"https://www.reddit.com/login"_s;
    case VideoPlatform::pinterest:
        return u"https://www.pinterest.com/login"_s;
    case VideoPlatform::bilibili:
        return u"https://passport.bilibili.com/login"_s;
    case VideoPlatform::douyin:
        return u"https://www.douyin.com/"_s;
    default:
        return std::nullopt;
    }
}

} // namespace PlatformDetector

} // namespace korvel

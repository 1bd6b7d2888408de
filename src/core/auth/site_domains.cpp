#include "core/auth/site_domains.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

QString SiteDomains::platformDomain(const QString& platform) const
{
    const QString key = platform.toLower();
    if (key == u"youtube")
        return youtube;
    if (key == u"instagram")
        return instagram;
    if (key == u"facebook")
        return facebook;
    if (key == u"tiktok")
        return tiktok;
    if (key == u"twitter" || key == u"x")
        return twitter;
    if (key == u"reddit")
        return reddit;
    if (key == u"pinterest")
        return pinterest;
    return platform + u".com"_s;
}

QString SiteDomains::snapshotReadDomain(const QString& platform) const
{
    const QString key = platform.toLower();
    if (key == u"youtube")
        return u"www."_s + youtube;
    if (key == u"twitter")
        return x;
    return platformDomain(platform);
}

QList<SiteDomains::HomePage> SiteDomains::homePages() const
{
    const auto www = [](const QString& domain) { return u"https://www."_s + domain + u"/"_s; };
    return {
        {u"youtube"_s, www(youtube)},     {u"facebook"_s, www(facebook)}, {u"instagram"_s, www(instagram)},
        {u"tiktok"_s, www(tiktok)},       {u"twitter"_s, u"https://"_s + x + u"/"_s},
        {u"reddit"_s, www(reddit)},       {u"pinterest"_s, www(pinterest)},
    };
}

} // namespace korvel

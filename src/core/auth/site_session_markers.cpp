#include "core/auth/site_session_markers.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

QSet<QString> setOf(std::initializer_list<const char16_t*> names)
{
    QSet<QString> set;
    for (const char16_t* name : names)
        set.insert(QString::fromUtf16(name));
    return set;
}

bool containsAny(const QSet<QString>& names, const QSet<QString>& wanted)
{
    return names.intersects(wanted);
}

} // namespace

bool AuthMarkerSpec::matches(const QSet<QString>& names) const
{
    if (anyOf && !containsAny(names, *anyOf))
        return false;
    for (const QString& name : allOf) {
        if (!names.contains(name))
            return false;
    }
    return true;
}

std::optional<AuthMarkerSpec> AuthMarkerSpec::forPlatform(const QString& platform)
{
    const QString key = platform.toLower();
    if (key == u"youtube")
        return AuthMarkerSpec{setOf({u"SAPISID", u"__Secure-1PAPISID", u"__Secure-3PAPISID"}), setOf({u"LOGIN_INFO"})};
    if (key == u"facebook")
        return AuthMarkerSpec{std::nullopt, setOf({u"c_user", u"xs"})};
    if (key == u"instagram" || key == u"tiktok")
        return AuthMarkerSpec{std::nullopt, setOf({u"sessionid"})};
    if (key == u"twitter" || key == u"x")
        return AuthMarkerSpec{std::nullopt, setOf({u"auth_token"})};
    if (key == u"reddit")
        return AuthMarkerSpec{std::nullopt, setOf({u"reddit_session"})};
    if (key == u"pinterest")
        return AuthMarkerSpec{std::nullopt, setOf({u"_pinterest_sess"})};
    if (key == u"douyin")
        return AuthMarkerSpec{std::nullopt, setOf({u"s_v_web_id"})};
    return std::nullopt;
}

bool snapshotMarkersPresent(const QString& site, const QSet<QString>& names, bool allowTikTokTokenFallback)
{
    const QString key = site.toLower();
    if (key == u"tiktok") {
        if (containsAny(names, setOf({u"sessionid", u"sessionid_ss"})))
            return true;
        return allowTikTokTokenFallback && names.contains(u"_waftokenid"_s);
    }
    // The snapshot table has no entry for Douyin.
    if (key == u"douyin")
        return true;
    const auto spec = AuthMarkerSpec::forPlatform(key);
    return !spec || spec->matches(names);
}

bool isUnpairedCookie(const QString& name, const QSet<QString>& names)
{
    if (name == u"__Secure-1PSIDTS")
        return !names.contains(u"__Secure-1PSID"_s);
    if (name == u"__Secure-3PSIDTS")
        return !names.contains(u"__Secure-3PSID"_s);
    return false;
}

bool isAuthCookieForPlatform(const QString& platform, const QString& name)
{
    const QString key = platform.toLower();
    if (key == u"youtube")
        return setOf({u"SID", u"HSID", u"SSID", u"APISID", u"SAPISID", u"LOGIN_INFO", u"__Secure-1PAPISID",
                      u"__Secure-3PAPISID", u"__Secure-1PSID", u"__Secure-3PSID", u"__Secure-1PSIDTS",
                      u"__Secure-3PSIDTS"})
            .contains(name);
    if (key == u"instagram")
        return name == u"sessionid";
    if (key == u"facebook")
        return name == u"c_user" || name == u"xs" || name == u"datr";
    return false;
}

} // namespace korvel

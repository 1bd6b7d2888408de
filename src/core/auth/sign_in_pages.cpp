#include "core/auth/sign_in_pages.h"

#include "core/utils/url/uri.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList withPaths(const QString& domain, std::initializer_list<const char16_t*> paths)
{
    QStringList patterns;
    for (const char16_t* path : paths)
        patterns.append(domain + QString::fromUtf16(path));
    return patterns;
}

bool urlContainsAny(const QString& url, const QStringList& patterns)
{
    for (const QString& pattern : patterns) {
        if (url.contains(pattern))
            return true;
    }
    return false;
}

} // namespace

SignInPages::SignInPages(SiteDomains domains)
    : m_domains(std::move(domains))
{
}

QStringList SignInPages::loginPatterns(const QString& platform) const
{
    const SiteDomains& d = m_domains;
    const QString key = platform.toLower();
    if (key == u"youtube")
        return withPaths(d.googleAccounts, {u"/v3/signin", u"/signin", u"/ServiceLogin", u"/AccountChooser",
                                            u"/InteractiveLogin", u"/CheckCookie", u"/speedbump"})
            + withPaths(d.youtube, {u"/signin", u"/o/oauth2"});
    if (key == u"instagram")
        return withPaths(d.instagram, {u"/accounts/login", u"/challenge"});
    if (key == u"facebook")
        return withPaths(d.facebook, {u"/login", u"/checkpoint"}) + withPaths(u"m."_s + d.facebook, {u"/login"});
    if (key == u"tiktok")
        return withPaths(d.tiktok, {u"/login", u"/signup"});
    if (key == u"reddit")
        return withPaths(d.reddit, {u"/login", u"/register"});
    if (key == u"pinterest")
        return withPaths(d.pinterest, {u"/login"});
    if (key == u"x")
        return withPaths(d.twitter, {u"/i/flow/login", u"/login"}) + withPaths(d.x, {u"/i/flow/login"});
    if (key == u"douyin")
        return withPaths(d.douyin, {u"/passport", u"/login"});
    return {};
}

QStringList SignInPages::successPatterns(const QString& platform) const
{
    const SiteDomains& d = m_domains;
    const QString key = platform.toLower();
    if (key == u"youtube")
        return withPaths(d.youtube, {u"/feed", u"/watch", u"/channel", u"/c/", u"/@"}) + QStringList{u"studio."_s + d.youtube};
    if (key == u"instagram")
        return withPaths(d.instagram, {u"/direct", u"/explore", u"/reels", u"/accounts/onetap"});
    if (key == u"facebook")
        return withPaths(d.facebook, {u"/home", u"/?sk=", u"/groups", u"/watch", u"/marketplace"});
    if (key == u"tiktok")
        return withPaths(d.tiktok, {u"/foryou", u"/following", u"/@"});
    if (key == u"reddit")
        return withPaths(d.reddit, {u"/r/", u"/user/", u"/submit"});
    if (key == u"pinterest")
        return withPaths(d.pinterest, {u"/ideas", u"/pin/", u"/search"});
    if (key == u"x")
        return withPaths(d.twitter, {u"/home", u"/compose"}) + withPaths(d.x, {u"/home", u"/compose"});
    if (key == u"douyin")
        return withPaths(d.douyin, {u"/recommend", u"/follow", u"/user/"});
    return {};
}

QStringList SignInPages::sitePatterns(const QString& platform) const
{
    const SiteDomains& d = m_domains;
    const QString key = platform.toLower();
    if (key == u"youtube")
        return {d.youtube};
    if (key == u"instagram")
        return {d.instagram};
    if (key == u"facebook")
        return {d.facebook};
    if (key == u"tiktok")
        return {d.tiktok};
    if (key == u"reddit")
        return {d.reddit};
    if (key == u"pinterest")
        return {d.pinterest};
    if (key == u"x")
        return {d.twitter, d.x};
    if (key == u"douyin")
        return {d.douyin};
    return {};
}

bool SignInPages::isLoginPage(const QString& platform, const QString& url) const
{
    return urlContainsAny(url, loginPatterns(platform));
}

bool SignInPages::isSuccessPage(const QString& platform, const QString& url) const
{
    return urlContainsAny(url, successPatterns(platform));
}

bool SignInPages::isSitePage(const QString& platform, const QString& url) const
{
    return urlContainsAny(url, sitePatterns(platform));
}

bool SignInPages::isYouTubePage(const QString& url) const
{
    const auto uri = Uri::tryParse(url);
    if (!uri || (uri->scheme() != u"https" && uri->scheme() != u"http"))
        return false;
    const QString host = uri->host().toLower();
    const QString domain = m_domains.youtube.toLower();
    return host == domain || host.endsWith(u"."_s + domain);
}

QStringList SignInPages::relatedDomains(const QString& platform) const
{
    const SiteDomains& d = m_domains;
    const QString key = platform.toLower();
    if (key == u"youtube")
        return {d.youtube,      u"www."_s + d.youtube,        u"m."_s + d.youtube, d.google,
                d.googleAccounts, d.googleAccountManagement, d.googleVietnam,     d.googleApis};
    if (key == u"instagram")
        return {d.instagram, d.facebook};
    if (key == u"facebook")
        return {d.facebook, d.instagram};
    if (key == u"tiktok")
        return {d.tiktok, d.bytedance};
    if (key == u"twitter" || key == u"x")
        return {d.twitter, d.x};
    if (key == u"reddit")
        return {d.reddit};
    if (key == u"pinterest")
        return {d.pinterest};
    if (key == u"douyin")
        return {d.douyin};
    return {platform + u".com"_s};
}

} // namespace korvel

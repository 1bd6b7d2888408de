#pragma once

#include "core/auth/site_domains.h"

#include <QStringList>

namespace korvel {

// What the sign-in dialog knows of each site's pages. Every pattern is a
// plain, case-sensitive substring of the whole URL text; platforms are
// compared lower-cased. Only youtube, instagram, facebook, tiktok, reddit,
// pinterest, x and douyin have page patterns.
class SignInPages final {
public:
    explicit SignInPages(SiteDomains domains = {});

    // The user is still signing in.
    bool isLoginPage(const QString& platform, const QString& url) const;
    // A page only a signed-in user reaches.
    bool isSuccessPage(const QString& platform, const QString& url) const;
    // Any page of the site.
    bool isSitePage(const QString& platform, const QString& url) const;
    // A YouTube page: http(s) on YouTube's domain or a subdomain of it.
    bool isYouTubePage(const QString& url) const;
    // Whose cookies validation reads, in order.
    QStringList relatedDomains(const QString& platform) const;

    const SiteDomains& domains() const { return m_domains; }

private:
    QStringList loginPatterns(const QString& platform) const;
    QStringList successPatterns(const QString& platform) const;
    QStringList sitePatterns(const QString& platform) const;

    SiteDomains m_domains;
};

} // namespace korvel

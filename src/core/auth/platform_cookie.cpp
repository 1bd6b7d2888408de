#include "core/auth/platform_cookie.h"

#include "core/auth/site_domains.h"
#include "core/providers/async_value.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

QString PlatformCookie::describe() const
{
    const auto text = [](Instant instant) { return toUtcDateTime(instant).toString(Qt::ISODateWithMs); };
    return u"PlatformCookie(platform="_s + platform + u", savedAt="_s + text(savedAt) + u", expiresAt="_s
        + (expiresAt ? text(*expiresAt) : u"null"_s) + u")"_s;
}

QCoro::Task<QList<PlatformCookie>>
readAllPlatformCookies(std::function<QCoro::Task<std::optional<QString>>(QString url)> snapshotForUrl,
                       SiteDomains domains, Instant now)
{
    const QList<SiteDomains::HomePage> pages = domains.homePages();
    // Every read starts before the first is awaited.
    std::vector<AsyncValue<std::optional<QString>>> reads;
    reads.reserve(pages.size());
    for (const SiteDomains::HomePage& page : pages)
        reads.emplace_back(snapshotForUrl(page.url));
    QList<PlatformCookie> cookies;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        auto joining = reads[size_t(i)].future();
        const std::optional<QString> text = co_await std::move(joining);
        if (text)
            cookies.append(PlatformCookie{pages[i].platform, *text, now, std::nullopt});
    }
    co_return cookies;
}

} // namespace korvel

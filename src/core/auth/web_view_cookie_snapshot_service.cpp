#include "core/auth/web_view_cookie_snapshot_service.h"

#include "core/auth/cookie_snapshot_errors.h"
#include "core/auth/read_budget.h"
#include "core/auth/registrable_domain.h"
#include "core/auth/site_session_markers.h"
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/uri.h"

#include <QSet>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Usable cookies in the reader's order, keyed by domain, path and name; a
// later cookie with a known key replaces the value in the first place.
class CookieCollection final {
public:
    explicit CookieCollection(Instant now)
        : m_now(now)
    {
    }

    void add(const QList<NativeCookie>& cookies)
    {
        for (const NativeCookie& cookie : cookies) {
            // A cookie the file cannot hold as written counts as absent.
            if (!cookie.fitsNetscapeFile() || (cookie.expires && *cookie.expires < m_now))
                continue;
            const QString key = cookie.domain + u'\t' + cookie.path + u'\t' + cookie.name;
            const auto found = m_index.constFind(key);
            if (found != m_index.cend()) {
                m_cookies[*found] = cookie;
                continue;
            }
            m_index.insert(key, m_cookies.size());
            m_cookies.append(cookie);
            if (m_cookies.size() > WebViewCookieSnapshotService::maxCookies)
                throw CookieSnapshotLimitException("cookie_snapshot_cookie_limit");
        }
    }

    const QList<NativeCookie>& cookies() const { return m_cookies; }

private:
    Instant m_now;
    QList<NativeCookie> m_cookies;
    QHash<QString, qsizetype> m_index;
};

QSet<QString> namesOf(const QList<NativeCookie>& cookies)
{
    QSet<QString> names;
    for (const NativeCookie& cookie : cookies)
        names.insert(cookie.name);
    return names;
}

// The lower-cased hosts of the http(s) URLs without user information, in
// first-seen order.
QStringList requestHosts(const QStringList& urls)
{
    QStringList hosts;
    for (const QString& text : urls) {
        const auto uri = Uri::tryParse(text.trimmed());
        if (!uri || (uri->scheme() != u"http" && uri->scheme() != u"https") || uri->host().isEmpty()
            || !uri->userInfo().isEmpty())
            continue;
        const QString host = uri->host().toLower();
        if (hosts.contains(host))
            continue;
        hosts.append(host);
        if (hosts.size() > WebViewCookieSnapshotService::maxHosts)
            throw CookieSnapshotLimitException("cookie_snapshot_host_limit");
    }
    return hosts;
}

} // namespace

WebViewCookieSnapshotService::WebViewCookieSnapshotService(CookieReader reader, ReadDomain readDomain,
                                                           std::shared_ptr<TimerSource> timers,
                                                           std::shared_ptr<const Clock> clock)
    : m_reader(std::move(reader))
    , m_readDomain(std::move(readDomain))
    , m_timers(std::move(timers))
    , m_clock(std::move(clock))
{
}

QCoro::Task<std::optional<QString>> WebViewCookieSnapshotService::netscapeForDownloadUrl(QString url)
{
    return forPlatformUrl(std::move(url), true, false);
}

QCoro::Task<std::optional<QString>> WebViewCookieSnapshotService::netscapeForDownloadUrlOrThrow(QString url)
{
    return forPlatformUrl(std::move(url), true, true);
}

QCoro::Task<std::optional<QString>> WebViewCookieSnapshotService::netscapeForUrl(QString url)
{
    return forPlatformUrl(std::move(url), false, false);
}

QCoro::Task<std::optional<QString>>
WebViewCookieSnapshotService::netscapeForRequestUrls(QStringList urls, std::optional<QString> checkedOriginHost)
{
    if (!checkedOriginHost || checkedOriginHost->trimmed().isEmpty())
        co_return std::nullopt;
    QStringList hosts;
    for (const QString& host : requestHosts(urls)) {
        if (sameSite(checkedOriginHost->trimmed(), host))
            hosts.append(host);
    }
    if (hosts.isEmpty())
        co_return std::nullopt;
    auto reading = budgeted(requestSnapshot(std::move(hosts)), false);
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<QString>> WebViewCookieSnapshotService::forPlatformUrl(QString url, bool tikTokFallback,
                                                                               bool throwOnTimeout)
{
    auto reading = budgeted(platformSnapshot(std::move(url), tikTokFallback), throwOnTimeout);
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<QString>> WebViewCookieSnapshotService::budgeted(QCoro::Task<std::optional<QString>> read,
                                                                         bool throwOnTimeout)
{
    auto waiting = withinReadBudget(std::move(read), *m_timers, readBudget);
    const std::optional<std::optional<QString>> outcome = co_await std::move(waiting);
    if (!outcome) {
        if (throwOnTimeout)
            throw WebViewCookieSnapshotTimeoutException(int(readBudget.count()));
        co_return std::nullopt;
    }
    co_return *outcome;
}

QCoro::Task<std::optional<QString>> WebViewCookieSnapshotService::platformSnapshot(QString url, bool tikTokFallback)
{
    const VideoPlatform platform = PlatformDetector::detectPlatform(url);
    if (platform == VideoPlatform::unknown)
        co_return std::nullopt;
    const QString site = name(platform);
    CookieCollection collection(m_clock->now());
    auto reading = m_reader(m_readDomain(site));
    collection.add(co_await std::move(reading));
    const QSet<QString> allNames = namesOf(collection.cookies());
    QList<NativeCookie> kept;
    for (const NativeCookie& cookie : collection.cookies()) {
        if (!isUnpairedCookie(cookie.name, allNames))
            kept.append(cookie);
    }
    if (kept.isEmpty() || !snapshotMarkersPresent(site, namesOf(kept), tikTokFallback))
        co_return std::nullopt;
    co_return cookiesToNetscapeFormat(kept);
}

QCoro::Task<std::optional<QString>> WebViewCookieSnapshotService::requestSnapshot(QStringList hosts)
{
    CookieCollection collection(m_clock->now());
    for (const QString& host : hosts) {
        auto reading = m_reader(host);
        collection.add(co_await std::move(reading));
    }
    if (collection.cookies().isEmpty())
        co_return std::nullopt;
    co_return cookiesToNetscapeFormat(collection.cookies());
}

} // namespace korvel

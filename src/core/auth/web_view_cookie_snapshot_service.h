#pragma once

#include "core/auth/native_cookie.h"
#include "core/platform/clock.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class TimerSource;

// Turns the shared web view's sign-in into the text of a Netscape cookie
// file when a download, an extraction or a page needs it: per site (with a
// check that the site's sign-in cookies are there) or per list of request
// URLs. Every answer comes within the read budget; the limit errors
// (CookieSnapshotLimitException) reach the caller.
class WebViewCookieSnapshotService final {
public:
    using CookieReader = std::function<QCoro::Task<QList<NativeCookie>>(QString domain)>;
    // Whose cookies a site's snapshot reads, by platform name.
    using ReadDomain = std::function<QString(const QString& platform)>;

    static constexpr int maxCookies = 2048;
    static constexpr int maxHosts = 8;
    static constexpr std::chrono::milliseconds readBudget{3000};

    WebViewCookieSnapshotService(CookieReader reader, ReadDomain readDomain, std::shared_ptr<TimerSource> timers,
                                 std::shared_ptr<const Clock> clock);

    // The URL's site, with TikTok's token fallback; none when the budget ran out.
    QCoro::Task<std::optional<QString>> netscapeForDownloadUrl(QString url);
    // As above; a read over budget throws WebViewCookieSnapshotTimeoutException.
    QCoro::Task<std::optional<QString>> netscapeForDownloadUrlOrThrow(QString url);
    // The URL's site, without the token fallback.
    QCoro::Task<std::optional<QString>> netscapeForUrl(QString url);
    // Every cookie of the hosts of the request URLs that the handoff's page
    // may speak for: the hosts of the same registered site as
    // `checkedOriginHost`. A handoff whose origin nobody checked (none)
    // gets no cookies.
    QCoro::Task<std::optional<QString>> netscapeForRequestUrls(QStringList urls,
                                                                std::optional<QString> checkedOriginHost);

private:
    QCoro::Task<std::optional<QString>> forPlatformUrl(QString url, bool tikTokFallback, bool throwOnTimeout);
    QCoro::Task<std::optional<QString>> platformSnapshot(QString url, bool tikTokFallback);
    QCoro::Task<std::optional<QString>> requestSnapshot(QStringList hosts);
    QCoro::Task<std::optional<QString>> budgeted(QCoro::Task<std::optional<QString>> read, bool throwOnTimeout);

    CookieReader m_reader;
    ReadDomain m_readDomain;
    std::shared_ptr<TimerSource> m_timers;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace korvel

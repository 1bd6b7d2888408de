#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace korvel {

// A cookie as the web view's store gives it; absent parts are left to the
// reader's defaults.
struct StoreCookie {
    QString name;
    std::optional<QString> value;
    std::optional<QString> domain;
    std::optional<QString> path;
    // Seconds or milliseconds since the epoch; none for a session cookie.
    std::optional<double> expires;
    std::optional<bool> secure;
    std::optional<bool> httpOnly;
};

// The cookie store of the shared web view profile.
class WebViewCookieManager {
public:
    virtual ~WebViewCookieManager() = default;
    // The cookies the store would send with a request to the URL.
    virtual QCoro::Task<QList<StoreCookie>> cookiesForUrl(QUrl url) = 0;
    // True when the store reported every cookie deleted.
    virtual QCoro::Task<bool> deleteAllCookies() = 0;
};

} // namespace korvel

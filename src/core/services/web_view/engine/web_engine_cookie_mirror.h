#pragma once

#include "core/auth/web_view_cookie_manager.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QNetworkCookie;
class QWebEngineCookieStore;

namespace korvel {

// What the profile's cookie store holds, kept from its added and removed
// signals and primed with every stored cookie at start, so that the cookies
// of a URL can be answered the way the store would send them.
class WebEngineCookieMirror final : public QObject, public WebViewCookieManager {
    Q_OBJECT
public:
    explicit WebEngineCookieMirror(QWebEngineCookieStore* store, QObject* parent = nullptr);

    // Completes once the stored cookies have been read in.
    QCoro::Task<> primed();
    QCoro::Task<QList<StoreCookie>> cookiesForUrl(QUrl url) override;
    QCoro::Task<bool> deleteAllCookies() override;
    int size() const { return int(m_cookies.size()); }

Q_SIGNALS:
    void primedNow();

private:
    void add(const QNetworkCookie& cookie);
    void remove(const QNetworkCookie& cookie);
    void markPrimed();

    QPointer<QWebEngineCookieStore> m_store;
    // By domain, path and name, the identity the store keeps a cookie by.
    QHash<QString, StoreCookie> m_cookies;
    bool m_primed = false;
    bool m_primePending = false;
};

} // namespace korvel

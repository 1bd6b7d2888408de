#include "core/services/web_view/engine/web_engine_cookie_mirror.h"

#include "core/auth/cookie_matching.h"
#include "core/utils/async/lifetime.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <qcorosignal.h>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The store reads its cookies from disk at the first request and answers a
// load with every cookie in one batch; an empty store answers with nothing,
// so after this long without a batch the mirror counts as primed.
constexpr int kEmptyStoreGraceMs = 1500;

QString keyOf(const QNetworkCookie& cookie)
{
    return cookie.domain().toLower() + u'\t' + cookie.path() + u'\t' + QString::fromUtf8(cookie.name());
}

} // namespace

WebEngineCookieMirror::WebEngineCookieMirror(QWebEngineCookieStore* store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &WebEngineCookieMirror::add);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &WebEngineCookieMirror::remove);
    store->loadAllCookies();
    QTimer::singleShot(kEmptyStoreGraceMs, this, &WebEngineCookieMirror::markPrimed);
}

void WebEngineCookieMirror::add(const QNetworkCookie& cookie)
{
    StoreCookie stored;
    stored.name = QString::fromUtf8(cookie.name());
    stored.value = QString::fromUtf8(cookie.value());
    stored.domain = cookie.domain();
    stored.path = cookie.path().isEmpty() ? u"/"_s : cookie.path();
    if (!cookie.isSessionCookie())
        stored.expires = double(cookie.expirationDate().toMSecsSinceEpoch());
    stored.secure = cookie.isSecure();
    stored.httpOnly = cookie.isHttpOnly();
    m_cookies.insert(keyOf(cookie), stored);
    // The load's batch arrives in one go: the mirror is primed once the
    // events already queued behind the first cookie have run.
    if (!m_primed && !m_primePending) {
        m_primePending = true;
        QTimer::singleShot(0, this, &WebEngineCookieMirror::markPrimed);
    }
}

void WebEngineCookieMirror::remove(const QNetworkCookie& cookie) { m_cookies.remove(keyOf(cookie)); }

void WebEngineCookieMirror::markPrimed()
{
    if (m_primed)
        return;
    m_primed = true;
    Q_EMIT primedNow();
}

QCoro::Task<> WebEngineCookieMirror::primed()
{
    if (!m_primed)
        co_await qCoro(this, &WebEngineCookieMirror::primedNow);
}

QCoro::Task<QList<StoreCookie>> WebEngineCookieMirror::cookiesForUrl(QUrl url)
{
    const Lifetime life(this);
    auto priming = primed();
    co_await std::move(priming);
    QList<StoreCookie> cookies;
    if (!life)
        co_return cookies;
    const bool secureRequest = url.scheme() == u"https" || url.scheme() == u"wss";
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const StoreCookie& cookie : std::as_const(m_cookies)) {
        if (!cookieDomainMatches(cookie.domain.value_or(QString()), url.host())
            || !cookiePathMatches(cookie.path.value_or(u"/"_s), url.path()) || (cookie.secure.value_or(false) && !secureRequest))
            continue;
        if (cookie.expires && QDateTime::fromMSecsSinceEpoch(qint64(*cookie.expires), Qt::UTC) <= now)
            continue;
        cookies.append(cookie);
    }
    // Longer paths first, as a browser sends them.
    std::stable_sort(cookies.begin(), cookies.end(), [](const StoreCookie& a, const StoreCookie& b) {
        return a.path.value_or(QString()).size() > b.path.value_or(QString()).size();
    });
    co_return cookies;
}

QCoro::Task<bool> WebEngineCookieMirror::deleteAllCookies()
{
    if (!m_store)
        co_return false;
    m_store->deleteAllCookies();
    m_cookies.clear();
    co_return true;
}

} // namespace korvel

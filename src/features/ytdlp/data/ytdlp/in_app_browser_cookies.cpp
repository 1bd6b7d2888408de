/*
 * Chooses which of the in-app browser's cookies go with a URL. BrowserCookieTexts holds the cookie
 * source and the recorded referers and passes a URL to inAppCookieTextFor, which looks up the page
 * it was seen on and then asks the source either by download URL or by a list of request URLs.
 * WebViewBrowserCookies answers both kinds of question by forwarding to the snapshot service.
 */
#include "features/ytdlp/data/ytdlp/in_app_browser_cookies.h"

#include "core/auth/web_view_cookie_snapshot_service.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_model/domain/services/download_referer_holder.h"

#include <QUrl>
#include <stdexcept>

namespace korvel {

namespace {

// The browser's request URLs for a media URL seen on a page, in the order
// the cookie snapshot takes them.
QStringList requestUrlsOf(const QString& url, const QString& referer, const DownloadRefererHolder& referers) {
    // Duplicates stay in the list: a recorded referer header equal to the page address adds it a
    // second time.
    QStringList urls{referer, url};
    if (const auto headers = referers.lookupHeaders(url)) {
        for (auto it = headers->cbegin(); it != headers->cend(); ++it) {
            if (it.key().compare(QLatin1String("referer"), Qt::CaseInsensitive) == 0)
                urls << it.value();
        }
    }
    // The map's keys are the origins; the header values stored under them are not used here.
    if (const auto byOrigin = referers.lookupRequestHeadersByOrigin(url))
        urls << byOrigin->keys();
    return urls;
}

} // namespace

QCoro::Task<std::optional<QString>> inAppCookieTextFor(QString url, const DownloadRefererHolder& referers,
                                                       const InAppBrowserCookies& cookies) {
    // This is no coroutine: the referers are read before the task is returned, so the lookups
    // never run after a suspension.
    const std::optional<QString> referer = referers.lookup(url);
    // A known platform wins even when a page was recorded for the URL.
    if (!referer || PlatformDetector::detectPlatform(url) != VideoPlatform::unknown)
        return cookies.forDownloadUrl(url);
    // Only hosts of the page's own site are trusted with its cookies.
    const QString pageHost = QUrl(*referer).host();
    return cookies.forRequestUrls(requestUrlsOf(url, *referer, referers),
                                  pageHost.isEmpty() ? std::nullopt : std::optional(pageHost));
}

WebViewBrowserCookies::WebViewBrowserCookies(std::shared_ptr<WebViewCookieSnapshotService> snapshots)
    : m_snapshots(snapshots ? std::move(snapshots)
                            : throw std::invalid_argument(
                                  "WebViewBrowserCookies: the cookie snapshots are required")) {}

QCoro::Task<std::optional<QString>> WebViewBrowserCookies::forDownloadUrl(QString url) const {
    return m_snapshots->netscapeForDownloadUrl(std::move(url));
}

QCoro::Task<std::optional<QString>>
WebViewBrowserCookies::forRequestUrls(QStringList urls, std::optional<QString> checkedOriginHost) const {
    return m_snapshots->netscapeForRequestUrls(std::move(urls), std::move(checkedOriginHost));
}

BrowserCookieTexts::BrowserCookieTexts(std::shared_ptr<const InAppBrowserCookies> cookies,
                                       std::shared_ptr<const DownloadRefererHolder> referers)
    : m_cookies(std::move(cookies))
    , m_referers(std::move(referers)) {
    // The members are tested, not the parameters, which have been moved from and are null by now.
    if (!m_cookies || !m_referers)
        throw std::invalid_argument(!m_cookies ? "InAppBrowserCookies" : "DownloadRefererHolder");
}

QCoro::Task<std::optional<QString>> BrowserCookieTexts::textFor(QString url) const {
    return inAppCookieTextFor(std::move(url), *m_referers, *m_cookies);
}

} // namespace korvel

#pragma once

#include "core/providers/provider.h"
#include "features/ytdlp/data/ytdlp/in_app_cookie_texts.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvel {

class DownloadRefererHolder;
class WebViewCookieSnapshotService;

// The in-app browser's cookies in Netscape cookie-file form, read from the
// web view's cookie store.
class InAppBrowserCookies {
public:
    virtual ~InAppBrowserCookies() = default;
    // The cookies of the download URL's site.
    virtual QCoro::Task<std::optional<QString>> forDownloadUrl(QString url) const = 0;
    // The cookies of the request URLs' hosts that belong to the same site as
    // the checked origin host.
    virtual QCoro::Task<std::optional<QString>> forRequestUrls(QStringList urls,
                                                               std::optional<QString> checkedOriginHost) const = 0;
};

extern const Provider<InAppBrowserCookies> inAppBrowserCookiesProvider;

// The cookie-file text yt-dlp gets for `url`. A URL of a known site, or one
// the browser recorded no page for, gets its site's cookies; a media URL
// seen on a page gets those of the page, the URL, the recorded referer
// header and the origins its requests went to, as far as they belong to the
// page's own site.
QCoro::Task<std::optional<QString>> inAppCookieTextFor(QString url, const DownloadRefererHolder& referers,
                                                       const InAppBrowserCookies& cookies);

// The cookies as the web view's cookie store answers them.
class WebViewBrowserCookies final : public InAppBrowserCookies {
public:
    explicit WebViewBrowserCookies(std::shared_ptr<WebViewCookieSnapshotService> snapshots);
    QCoro::Task<std::optional<QString>> forDownloadUrl(QString url) const override;
    QCoro::Task<std::optional<QString>> forRequestUrls(QStringList urls,
                                                       std::optional<QString> checkedOriginHost) const override;

private:
    std::shared_ptr<WebViewCookieSnapshotService> m_snapshots;
};

// inAppCookieTextFor over the process's cookies and recorded referers, as
// yt-dlp asks it for each URL.
class BrowserCookieTexts final : public InAppCookieTexts {
public:
    BrowserCookieTexts(std::shared_ptr<const InAppBrowserCookies> cookies,
                       std::shared_ptr<const DownloadRefererHolder> referers);
    QCoro::Task<std::optional<QString>> textFor(QString url) const override;

private:
    std::shared_ptr<const InAppBrowserCookies> m_cookies;
    std::shared_ptr<const DownloadRefererHolder> m_referers;
};

} // namespace korvel

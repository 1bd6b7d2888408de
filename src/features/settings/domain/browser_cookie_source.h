#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcorotask.h>

namespace korvel {

enum class BrowserType { chrome, firefox, edge, safari, brave, opera, chromium, vivaldi };

// The name stored and given to yt-dlp's --cookies-from-browser.
QString ytdlpName(BrowserType browser);
QString label(BrowserType browser);
// The first browser of that exact name; none for none, empty or other text.
std::optional<BrowserType> browserTypeFromString(const std::optional<QString>& text);

// The browsers whose cookies downloads may borrow and the user's choice
// among them. Nothing is cached: every call looks again.
class BrowserCookieSource {
public:
    virtual ~BrowserCookieSource() = default;

    // Installed browsers in the order chrome, firefox, edge, brave, opera,
    // chromium, vivaldi.
    virtual QList<BrowserType> detectInstalled() const = 0;
    virtual std::optional<BrowserType> selectedBrowser() const = 0;
    virtual QCoro::Task<> setSelectedBrowser(std::optional<BrowserType> browser) = 0;
    virtual std::optional<QString> cookiesFromBrowserArg() const = 0;
    virtual QList<BrowserType> suggestFallbackBrowserChain() const = 0;
    virtual std::optional<BrowserType> suggestFallbackBrowser() const = 0;
};

} // namespace korvel

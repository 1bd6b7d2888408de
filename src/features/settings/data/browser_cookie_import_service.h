#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcorotask.h>

namespace korvel {

class PreferenceStore;

enum class BrowserType { chrome, firefox, edge, safari, brave, opera, chromium, vivaldi };

// The name stored and given to yt-dlp's --cookies-from-browser.
QString ytdlpName(BrowserType browser);
QString label(BrowserType browser);
// The first browser of that exact name; none for none, empty or other text.
std::optional<BrowserType> browserTypeFromString(const std::optional<QString>& text);

// Finds the browsers with a profile holding cookies and keeps the user's
// choice of cookie source. Nothing is cached: every call looks again.
class BrowserCookieImportService final {
public:
    using Environment = std::function<QString(const char* name)>;

    explicit BrowserCookieImportService(std::shared_ptr<PreferenceStore> store, Environment environment = {});

    // Installed browsers in the order chrome, firefox, edge, brave, opera,
    // chromium, vivaldi.
    QList<BrowserType> detectInstalled() const;
    std::optional<BrowserType> selectedBrowser() const;
    QCoro::Task<> setSelectedBrowser(std::optional<BrowserType> browser);
    std::optional<QString> cookiesFromBrowserArg() const;
    QList<BrowserType> suggestFallbackBrowserChain() const;
    std::optional<BrowserType> suggestFallbackBrowser() const;

private:
    std::shared_ptr<PreferenceStore> m_store;
    Environment m_environment;
};

} // namespace korvel

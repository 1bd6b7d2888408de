#pragma once

#include "features/settings/domain/browser_cookie_source.h"

#include <functional>
#include <memory>

namespace korvel {

class PreferenceStore;

// Finds the browsers with a profile holding cookies and keeps the user's
// choice of cookie source. Nothing is cached: every call looks again.
class BrowserCookieImportService final : public BrowserCookieSource {
public:
    using Environment = std::function<QString(const char* name)>;

    explicit BrowserCookieImportService(std::shared_ptr<PreferenceStore> store, Environment environment = {});

    QList<BrowserType> detectInstalled() const override;
    std::optional<BrowserType> selectedBrowser() const override;
    QCoro::Task<> setSelectedBrowser(std::optional<BrowserType> browser) override;
    std::optional<QString> cookiesFromBrowserArg() const override;
    QList<BrowserType> suggestFallbackBrowserChain() const override;
    std::optional<BrowserType> suggestFallbackBrowser() const override;

private:
    std::shared_ptr<PreferenceStore> m_store;
    Environment m_environment;
};

} // namespace korvel

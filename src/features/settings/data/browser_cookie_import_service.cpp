#include "features/settings/data/browser_cookie_import_service.h"

#include "core/storage/preferences/preference_store.h"
#include "features/settings/domain/settings_catalog.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace korvel {

namespace {
enum class Base { config, home };
struct ProfileFolder {
    BrowserType browser;
    Base base;
    const char* folder;
};

// The Linux profile folders of each browser, in detection order.
constexpr ProfileFolder profileFolders[] = {
    {BrowserType::chrome, Base::config, "google-chrome"},
    {BrowserType::firefox, Base::home, ".mozilla/firefox"},
    {BrowserType::edge, Base::config, "microsoft-edge"},
    {BrowserType::brave, Base::config, "BraveSoftware/Brave-Browser"},
    {BrowserType::opera, Base::config, "opera"},
    {BrowserType::chromium, Base::config, "chromium"},
    {BrowserType::vivaldi, Base::config, "vivaldi"},
};

bool holdsCookieStore(BrowserType browser, const QDir& profile) {
    if (browser == BrowserType::firefox)
        return QFileInfo(profile.filePath(QStringLiteral("cookies.sqlite"))).isFile();
    return QFileInfo(profile.filePath(QStringLiteral("Cookies"))).isFile() ||
           QFileInfo(profile.filePath(QStringLiteral("Network/Cookies"))).isFile();
}

// A browser's folder counts only when a profile in it holds the cookie store
// yt-dlp reads: an empty folder, left behind by an uninstall or made by a
// sandbox, would fail every download that names the browser. Firefox keeps
// its profiles one level down; the Chromium family keeps them there too
// ("Default", "Profile 1"), except Opera, whose folder is the profile.
bool hasProfile(BrowserType browser, const QString& folder) {
    const QDir root(folder);
    if (!root.exists())
        return false;
    if (browser != BrowserType::firefox && holdsCookieStore(browser, root))
        return true;
    const QStringList profiles = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    return std::any_of(profiles.cbegin(), profiles.cend(), [&](const QString& name) {
        return holdsCookieStore(browser, QDir(root.filePath(name)));
    });
}
} // namespace

BrowserCookieImportService::BrowserCookieImportService(std::shared_ptr<PreferenceStore> store,
                                                       Environment environment)
    : m_store(std::move(store))
    , m_environment(environment ? std::move(environment)
                                : Environment([](const char* name) { return qEnvironmentVariable(name); })) {}

QList<BrowserType> BrowserCookieImportService::detectInstalled() const {
    const QString home = m_environment("HOME");
    QString config = m_environment("XDG_CONFIG_HOME");
    if (config.isEmpty() && !home.isEmpty())
        config = home + QStringLiteral("/.config");
    QList<BrowserType> installed;
    for (const ProfileFolder& entry : profileFolders) {
        const QString base = entry.base == Base::config ? config : home;
        if (base.isEmpty())
            continue;
        if (hasProfile(entry.browser, QDir(base).filePath(QString::fromLatin1(entry.folder))))
            installed.append(entry.browser);
    }
    return installed;
}

std::optional<BrowserType> BrowserCookieImportService::selectedBrowser() const {
    std::optional<QString> stored;
    try {
        stored = m_store->getString(Settings::cookieImportBrowser);
    } catch (const PreferenceTypeException&) {
        return std::nullopt;
    }
    const auto browser = browserTypeFromString(stored);
    if (!browser || !detectInstalled().contains(*browser))
        return std::nullopt;
    return browser;
}

QCoro::Task<> BrowserCookieImportService::setSelectedBrowser(std::optional<BrowserType> browser) {
    if (browser)
        co_await m_store->setString(Settings::cookieImportBrowser, ytdlpName(*browser));
    else
        co_await m_store->remove(Settings::cookieImportBrowser);
}

std::optional<QString> BrowserCookieImportService::cookiesFromBrowserArg() const {
    const auto browser = selectedBrowser();
    return browser ? std::optional(ytdlpName(*browser)) : std::nullopt;
}

QList<BrowserType> BrowserCookieImportService::suggestFallbackBrowserChain() const {
    const QList<BrowserType> installed = detectInstalled();
    QList<BrowserType> chain;
    for (const BrowserType browser :
         {BrowserType::edge, BrowserType::firefox, BrowserType::brave, BrowserType::vivaldi,
          BrowserType::opera, BrowserType::chromium, BrowserType::chrome})
        if (installed.contains(browser))
            chain.append(browser);
    return chain;
}

std::optional<BrowserType> BrowserCookieImportService::suggestFallbackBrowser() const {
    const QList<BrowserType> chain = suggestFallbackBrowserChain();
    return chain.isEmpty() ? std::nullopt : std::optional(chain.first());
}

} // namespace korvel

#include "features/settings/presentation/settings_platforms_page.h"

#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/settings/domain/browser_cookie_source.h"

#include <QVariantMap>
#include <stdexcept>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {
std::optional<BrowserType> detectedChoice(const BrowserCookieSource& cookies)
{
    const std::optional<BrowserType> chosen = cookies.selectedBrowser();
    return chosen && cookies.detectInstalled().contains(*chosen) ? chosen : std::nullopt;
}
} // namespace

SettingsPlatformsPage::SettingsPlatformsPage(std::shared_ptr<BrowserCookieSource> cookies,
                                             std::function<void()> cookieSourceChanged, std::shared_ptr<ExtractionCachePort> cache,
                                             QObject* parent)
    : QObject(parent)
    , m_cookies(std::move(cookies))
    , m_cookieSourceChanged(std::move(cookieSourceChanged))
    , m_cache(std::move(cache))
{
    if (!m_cookies || !m_cookieSourceChanged || !m_cache)
        throw std::invalid_argument("SettingsPlatformsPage needs the cookie source and the extraction cache");
}

SettingsChoiceList SettingsPlatformsPage::cookieChoices() const
{
    SettingsChoiceList choices;
    choices.append(QString(), AppLocalizations::tr(u"settings.cookieImportNone"_s));
    for (const BrowserType browser : m_cookies->detectInstalled())
        choices.append(ytdlpName(browser), label(browser));
    return choices;
}

QString SettingsPlatformsPage::cookieBrowser() const
{
    const std::optional<BrowserType> chosen = detectedChoice(*m_cookies);
    return chosen ? ytdlpName(*chosen) : QString();
}

QString SettingsPlatformsPage::cookieBrowserLabel() const
{
    const std::optional<BrowserType> chosen = detectedChoice(*m_cookies);
    return chosen ? label(*chosen) : QString();
}

void SettingsPlatformsPage::chooseCookieBrowser(const QString& name) { detach(setCookieBrowser(name), this); }

QCoro::Task<> SettingsPlatformsPage::setCookieBrowser(QString name)
{
    const Lifetime life(this);
    const std::shared_ptr<BrowserCookieSource> cookies = m_cookies;
    const std::function<void()> changed = m_cookieSourceChanged;
    auto writing = cookies->setSelectedBrowser(browserTypeFromString(name.isEmpty() ? std::nullopt : std::optional(name)));
    co_await std::move(writing);
    changed();
    if (!life)
        co_return;
    ++m_cookieRevision;
    Q_EMIT cookieChoiceChanged();
}

QString SettingsPlatformsPage::cacheSize() const { return m_cache->formatSize(m_size); }

void SettingsPlatformsPage::scanCache() { detach(scan(), this); }

void SettingsPlatformsPage::clearCache() { detach(clear(), this); }

// A failed count leaves the numbers at zero, which also disables the clear.
QCoro::Task<> SettingsPlatformsPage::scan()
{
    const Lifetime life(this);
    const std::shared_ptr<ExtractionCachePort> cache = m_cache;
    ExtractionCacheCount counted;
    try {
        auto counting = cache->count();
        counted = co_await std::move(counting);
    } catch (const std::exception& error) {
        appLogger().warning(u"Could not read the extraction cache: "_s + QString::fromUtf8(error.what()));
        counted = {};
    }
    if (!life)
        co_return;
    m_size = counted.bytes;
    m_entries = counted.entries;
    Q_EMIT cacheChanged();
}

QCoro::Task<> SettingsPlatformsPage::clear()
{
    const Lifetime life(this);
    const std::shared_ptr<ExtractionCachePort> cache = m_cache;
    bool cleared = true;
    try {
        auto clearing = cache->clear();
        co_await std::move(clearing);
    } catch (const std::exception& error) {
        appLogger().warning(u"Could not clear the extraction cache: "_s + QString::fromUtf8(error.what()));
        cleared = false;
    }
    if (!life)
        co_return;
    auto counting = scan();
    co_await std::move(counting);
    if (life)
        Q_EMIT notice(!cleared, AppLocalizations::tr(cleared ? u"extractionCache.cacheCleared"_s
                                                             : u"errors.unexpectedError"_s));
}

} // namespace korvel

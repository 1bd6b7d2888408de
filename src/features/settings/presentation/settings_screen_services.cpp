#include "features/settings/presentation/settings_screen_services.h"

#include "core/config/app_constants.h"
#include "core/config/brand_config.h"
#include "core/config/build_info.h"
#include "core/l10n/app_localizations.h"
#include "features/browser/presentation/browser_switch.h"
#include "features/browser/presentation/search_engine.h"
#include "features/playback_state/domain/hardware_decode.h"
#include "features/settings/presentation/settings_browser_page.h"
#include "features/settings/presentation/settings_files_flow.h"
#include "features/settings/presentation/settings_general_page.h"
#include "features/settings/presentation/settings_network_page.h"
#include "features/settings/presentation/settings_task_queue.h"
#include "features/settings/presentation/settings_reveal_walk.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_quality_fallback.h"
#include "features/settings/presentation/settings_saved_indicator.h"
#include "features/settings/presentation/settings_screen_controller.h"

namespace korvel {

SettingsScreenServices::SettingsScreenServices(std::shared_ptr<SettingsNotifier> settings,
                                               std::shared_ptr<SettingsSectionRequest> request,
                                               std::shared_ptr<TimerSource> timers, SettingsPageSources pages,
                                               QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_request(std::move(request))
    , m_timers(std::move(timers))
    , m_pages(std::move(pages))
    , m_dataQueue(std::make_shared<SettingsTaskQueue>())
{
    if (!m_settings || !m_request || !m_timers)
        throw std::invalid_argument("SettingsScreenServices needs the settings, the section request and timers");
    if (!m_pages.hardwareDecode || !m_pages.studioFolder.dir || !m_pages.searchEngine || !m_pages.adBlock ||
        !m_pages.popupBlock || !m_pages.mediaSniffing || !m_pages.httpsEnforcement || !m_pages.browserHistory || !m_pages.browserBookmarks || !m_pages.qualityFallback || !m_pages.sharing || !m_pages.clock)
        throw std::invalid_argument("SettingsScreenServices needs every value its pages show");
    const SettingsAdvancedSources& advanced = m_pages.advanced;
    if (!advanced.cookies || !advanced.cookieSourceChanged || !advanced.cache ||
        !advanced.data.preferences || !advanced.about.checkForUpdates)
        throw std::invalid_argument("SettingsScreenServices needs what the advanced and About pages work with");
}

SettingsScreenServices::~SettingsScreenServices() = default;

// Parentless, so the QML engine owns what it receives.
SettingsScreenController* SettingsScreenServices::openScreen() const
{
    return new SettingsScreenController(m_request, [](const QString& key) { return AppLocalizations::tr(key); });
}

SettingsSavedIndicator* SettingsScreenServices::savedIndicator() const
{
    return new SettingsSavedIndicator(m_settings, m_timers);
}

SettingsRevealWalk* SettingsScreenServices::revealWalk(QObject* owner) const
{
    return new SettingsRevealWalk(m_pages.clock, owner);
}

SettingsGeneralPage* SettingsScreenServices::openGeneralPage(QObject* owner) const
{
    return new SettingsGeneralPage(m_pages.general, m_timers, owner);
}

SettingsNetworkPage* SettingsScreenServices::openNetworkPage(QObject* owner) const
{
    return new SettingsNetworkPage(m_settings, QLocale::system(), BrandConfig::current().offersGeoBypass(), owner);
}

SettingsPlatformsPage* SettingsScreenServices::openPlatformsPage(QObject* owner) const
{
    const SettingsAdvancedSources& advanced = m_pages.advanced;
    return new SettingsPlatformsPage(advanced.cookies, advanced.cookieSourceChanged, advanced.cache, owner);
}

SettingsDataFlow* SettingsScreenServices::openDataFlow(QObject* owner) const
{
    return new SettingsDataFlow(m_settings, m_pages.advanced.data, m_dataQueue, owner);
}

SettingsAboutPage* SettingsScreenServices::openAboutPage(QObject* owner) const
{
    return new SettingsAboutPage(
        BrandConfig::current(), AppConstants::appName(),
        BuildInfo::aboutVersionText(AppConstants::version(), AppConstants::buildNumber(), BuildInfo::sourceSha()),
        m_pages.advanced.about, owner);
}

SettingsBrowserPage* SettingsScreenServices::openBrowserPage(QObject* owner) const
{
    return new SettingsBrowserPage(m_pages.browserHistory, m_pages.browserBookmarks, owner);
}

bool SettingsScreenServices::dataIdle() const { return m_dataQueue->idle(); }

SettingsFilesFlow* SettingsScreenServices::openFilesPage(QObject* owner) const
{
    return new SettingsFilesFlow(m_settings, m_pages.studioFolder, m_pages.folders, owner);
}

} // namespace korvel

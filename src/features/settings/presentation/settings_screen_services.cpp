#include "features/settings/presentation/settings_screen_services.h"

#include "core/l10n/app_localizations.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_saved_indicator.h"
#include "features/settings/presentation/settings_screen_controller.h"

namespace korvel {

SettingsScreenServices::SettingsScreenServices(std::shared_ptr<SettingsNotifier> settings,
                                               std::shared_ptr<SettingsSectionRequest> request,
                                               std::shared_ptr<TimerSource> timers, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_request(std::move(request))
    , m_timers(std::move(timers))
{
    if (!m_settings || !m_request || !m_timers)
        throw std::invalid_argument("SettingsScreenServices needs the settings, the section request and timers");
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

} // namespace korvel

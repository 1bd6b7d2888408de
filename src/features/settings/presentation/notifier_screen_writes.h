#pragma once

#include "core/providers/current_value.h"
#include "features/settings/domain/settings_screen_writes.h"

#include <memory>

namespace korvel {

class PlatformPreferencesNotifier;
class SettingsNotifier;

// The settings screens' writes through their notifiers: the settings
// notifier the container holds when asked, so an imported one takes the
// next write, and the platform preferences view while it lives. A notifier
// gone meanwhile writes nothing.
class NotifierScreenWrites final : public SettingsScreenWrites {
public:
    NotifierScreenWrites(CurrentValue<SettingsNotifier> settings,
                         std::weak_ptr<PlatformPreferencesNotifier> preferences);

    QCoro::Task<void> savePlatformPreference(PlatformQualityPreference choice) override;
    QCoro::Task<bool> saveDownloadFolder(QString folder) override;

private:
    CurrentValue<SettingsNotifier> m_settings;
    std::weak_ptr<PlatformPreferencesNotifier> m_preferences;
};

} // namespace korvel

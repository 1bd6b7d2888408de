/*
 * Forwards the settings screens' writes to their notifiers, which are looked up at each call. The
 * methods resolve the notifier and pass it to a free coroutine that does the waiting.
 */
#include "features/settings/presentation/notifier_screen_writes.h"

#include "features/settings/domain/settings_catalog.h"
#include "features/settings/presentation/platform_preferences_notifier.h"
#include "features/settings/presentation/settings_notifier.h"

namespace korvel {

namespace {

// Takes the notifier by value, so the coroutine frame keeps it alive until the save ends and does
// not depend on the NotifierScreenWrites object.
QCoro::Task<void> savePreferenceWith(std::shared_ptr<PlatformPreferencesNotifier> notifier,
                                     PlatformQualityPreference choice) {
    if (notifier) {
        auto saving = notifier->savePreference(std::move(choice));
        co_await std::move(saving);
    }
}

QCoro::Task<bool> saveDownloadPathWith(std::shared_ptr<SettingsNotifier> notifier, QString path) {
    // A missing notifier gives the same false as a refused write.
    if (!notifier) {
        co_return false;
    }
    auto saving = notifier->set(Settings::downloadPath, std::move(path));
    co_return co_await std::move(saving);
}

} // namespace

NotifierScreenWrites::NotifierScreenWrites(CurrentValue<SettingsNotifier> settings,
                                           std::weak_ptr<PlatformPreferencesNotifier> preferences)
    : m_settings(std::move(settings))
    , m_preferences(std::move(preferences)) {}

QCoro::Task<void> NotifierScreenWrites::savePlatformPreference(PlatformQualityPreference choice) {
    // Not a coroutine itself: the weak pointer is locked during the call, before any waiting.
    return savePreferenceWith(m_preferences.lock(), std::move(choice));
}

QCoro::Task<bool> NotifierScreenWrites::saveDownloadFolder(QString folder) {
    return saveDownloadPathWith(m_settings(), std::move(folder));
}

} // namespace korvel

/*
 * Carries the confirmation's reads and writes over to the settings notifier, held only weakly so
 * that this object does not keep it alive. The notifier is locked anew for each call, and once it
 * is gone reads give neutral values and writes do nothing.
 */
#include "features/library/presentation/notifier_library_root_settings.h"

#include "features/settings/domain/settings_catalog.h"
#include "features/settings/presentation/settings_notifier.h"

namespace korvel {

namespace {

// A free coroutine taking the shared pointer by value: its frame keeps the notifier alive until
// the save ends, even if the settings object that started it is destroyed meanwhile.
QCoro::Task<bool> saveDownloadPathWith(std::shared_ptr<SettingsNotifier> notifier, QString path) {
    // Reported as not saved, so that the caller does not take the folder as stored.
    if (!notifier) {
        co_return false;
    }
    auto saving = notifier->set(Settings::downloadPath, std::move(path));
    co_return co_await std::move(saving);
}

QCoro::Task<> savePostDownloadActionWith(std::shared_ptr<SettingsNotifier> notifier,
                                         PostDownloadAction action) {
    // With no result to return, a missing notifier simply completes the task.
    if (notifier) {
        auto saving = notifier->set(Settings::postDownloadAction, action);
        co_await std::move(saving);
    }
}

} // namespace

NotifierLibraryRootSettings::NotifierLibraryRootSettings(std::weak_ptr<SettingsNotifier> settings)
    : m_settings(std::move(settings)) {}

QString NotifierLibraryRootSettings::downloadPath() const {
    const auto notifier = m_settings.lock();
    return notifier ? notifier->state().downloadPath : QString();
}

PostDownloadAction NotifierLibraryRootSettings::postDownloadAction() const {
    const auto notifier = m_settings.lock();
    // With none as the fallback, the confirmation goes on without asking about moved downloads.
    return notifier ? notifier->state().postDownloadAction : PostDownloadAction::none;
}

QCoro::Task<bool> NotifierLibraryRootSettings::saveDownloadPath(QString path) {
    return saveDownloadPathWith(m_settings.lock(), std::move(path));
}

QCoro::Task<> NotifierLibraryRootSettings::savePostDownloadAction(PostDownloadAction action) {
    return savePostDownloadActionWith(m_settings.lock(), action);
}

} // namespace korvel

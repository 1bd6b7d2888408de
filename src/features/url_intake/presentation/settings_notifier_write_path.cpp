#include "features/url_intake/presentation/settings_notifier_write_path.h"

#include "features/settings/presentation/settings_notifier.h"

namespace korvel {

namespace {

template <class T>
QCoro::Task<> writeSetting(std::shared_ptr<SettingsNotifier> settings, const Setting<T>& setting, T value) {
    co_await settings->set(setting, std::move(value));
}

} // namespace

NotifierWritePath::NotifierWritePath(std::shared_ptr<SettingsNotifier> settings)
    : m_settings(std::move(settings)) {}

const SettingsState& NotifierWritePath::state() const {
    return m_settings->state();
}

int NotifierWritePath::saveFailedMarker() const {
    return m_settings->saveFailedMarker();
}

QCoro::Task<> NotifierWritePath::write(FormatDefaultWrite write) {
    return std::visit(
        [this](auto& one) -> QCoro::Task<> {
            using Write = std::decay_t<decltype(one)>;
            if constexpr (std::is_same_v<Write, DefaultSelectionWrite>) {
                return m_settings->updateDefaultDownloadSelection(one.fileType, one.intent,
                                                                  std::move(one.target));
            } else {
                return writeSetting(m_settings, *one.setting, std::move(one.value));
            }
        },
        write);
}

CurrentNotifierWritePaths::CurrentNotifierWritePaths(CurrentValue<SettingsNotifier> settings)
    : m_settings(std::move(settings)) {}

std::shared_ptr<SettingsWritePath> CurrentNotifierWritePaths::current() const {
    std::shared_ptr<SettingsNotifier> settings = m_settings();
    return settings ? std::make_shared<NotifierWritePath>(std::move(settings)) : nullptr;
}

} // namespace korvel

#pragma once

#include "core/providers/current_value.h"
#include "features/url_intake/domain/settings_write_path.h"

#include <memory>

namespace korvel {

class SettingsNotifier;

// The settings notifier's one write path, each write as the notifier makes
// it (shown, stored, taken back when refused).
class NotifierWritePath final : public SettingsWritePath {
public:
    explicit NotifierWritePath(std::shared_ptr<SettingsNotifier> settings);

    const SettingsState& state() const override;
    int saveFailedMarker() const override;
    QCoro::Task<> write(FormatDefaultWrite write) override;

private:
    std::shared_ptr<SettingsNotifier> m_settings;
};

// The write path of the settings notifier the container holds when asked,
// so a settings import's new notifier takes the next writes.
class CurrentNotifierWritePaths final : public SettingsWritePaths {
public:
    explicit CurrentNotifierWritePaths(CurrentValue<SettingsNotifier> settings);

    std::shared_ptr<SettingsWritePath> current() const override;

private:
    CurrentValue<SettingsNotifier> m_settings;
};

} // namespace korvel

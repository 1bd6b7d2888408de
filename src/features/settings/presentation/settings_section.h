#pragma once

#include "core/providers/state_notifier.h"

#include <optional>

namespace korvel {

// The sections of the settings screen, in sidebar order.
enum class SettingsSection { general, downloads, files, player, browser, advanced };

QString toString(SettingsSection section);
QString labelKey(SettingsSection section);
// The translated label.
QString label(SettingsSection section);

// The section the settings screen should open next; the screen takes the
// request (setting it back to none) when it is shown.
class SettingsSectionRequest final : public StateNotifier<std::optional<SettingsSection>> {
    Q_OBJECT
public:
    SettingsSectionRequest()
        : StateNotifier<std::optional<SettingsSection>>(std::nullopt) {}
    void request(std::optional<SettingsSection> section) { setState(section); }
    std::optional<SettingsSection> take() {
        const auto section = state();
        setState(std::nullopt);
        return section;
    }
};

} // namespace korvel

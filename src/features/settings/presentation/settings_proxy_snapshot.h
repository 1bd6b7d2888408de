#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class SettingsNotifier;

// The proxy for the next operation as the settings give it: the rotation
// list in turn when it has entries, else the single proxy address; none
// once the settings are gone.
std::function<std::optional<QString>()> settingsProxySnapshot(std::weak_ptr<SettingsNotifier> settings);

} // namespace korvel

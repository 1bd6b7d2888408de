#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class SettingsNotifier;

// The proxy for the next operation as the notifier's settings store gives
// it; none when the notifier was gone already.
std::function<std::optional<QString>()> settingsProxySnapshot(std::weak_ptr<SettingsNotifier> settings);

} // namespace korvel

#pragma once

#include "core/network/proxy_url.h"

#include <memory>

namespace korvel {

class SettingsNotifier;

// The proxy for the next operation as the notifier's settings store gives
// it; none when the notifier was gone already.
std::shared_ptr<ProxySource> settingsProxySnapshot(std::weak_ptr<SettingsNotifier> settings);

} // namespace korvel

#pragma once

#include "core/network/proxy_url.h"

#include <memory>

namespace korvel {

class SettingsStore;

// The proxy for the next operation as the held settings give it: the
// rotation list in turn when it has entries, else the single proxy address;
// none once the store is gone.
std::shared_ptr<ProxySource> storedProxySnapshot(std::weak_ptr<const SettingsStore> store);

} // namespace korvel

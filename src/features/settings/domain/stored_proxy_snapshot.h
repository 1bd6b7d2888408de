#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class SettingsStore;

// The proxy for the next operation as the held settings give it: the
// rotation list in turn when it has entries, else the single proxy address;
// none once the store is gone.
std::function<std::optional<QString>()> storedProxySnapshot(std::weak_ptr<const SettingsStore> store);

} // namespace korvel

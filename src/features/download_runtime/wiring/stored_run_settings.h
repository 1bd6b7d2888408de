#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class SettingsStore;

// What a run reads of the user's settings, as the settings store holds them
// at each call; the defaults once the store is gone.

// The single proxy address; none without one.
std::function<std::optional<QString>()> storedProxyAddress(std::weak_ptr<const SettingsStore> store);
// How many downloads may run at once, kept within 1 to 10.
std::function<int()> storedSlotLimit(std::weak_ptr<const SettingsStore> store);
// The user's own arguments for the post-processors; empty without them.
std::function<QString()> storedPostprocessorArgs(std::weak_ptr<const SettingsStore> store);

} // namespace korvel

#pragma once

#include "features/settings/domain/settings_store.h"

#include <memory>

namespace korvel {

// The user's settings as the store holds them now; their defaults once the
// store is gone (the app closing).
inline SettingsState storedSettingsOf(const std::weak_ptr<const SettingsStore>& store) {
    const auto held = store.lock();
    return held ? held->settings() : SettingsState{};
}

} // namespace korvel

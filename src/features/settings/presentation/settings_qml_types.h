#pragma once

#include "features/browser/presentation/browser_switch.h"
#include "features/browser/presentation/search_engine.h"
#include "features/playback_state/domain/hardware_decode.h"
#include "features/settings/domain/settings_state.h"
#include "features/settings/presentation/settings_notifier.h"

#include <QtQml/qqml.h>

namespace korvel {

// The settings notifier as the settings pages see it: its state, its
// save markers and setValue.
struct SettingsNotifierForeign {
    Q_GADGET
    QML_FOREIGN(korvel::SettingsNotifier)
    QML_NAMED_ELEMENT(SettingsNotifier)
    QML_UNCREATABLE("Made by the container")
};

struct SettingsStateForeign {
    Q_GADGET
    QML_FOREIGN(korvel::SettingsState)
    QML_VALUE_TYPE(settingsState)
};

// The in-app browser's preferences and the player's decoding switch, as the
// browser and player pages drive them.
struct SearchEngineNotifierForeign {
    Q_GADGET
    QML_FOREIGN(korvel::SearchEngineNotifier)
    QML_NAMED_ELEMENT(SearchEngineNotifier)
    QML_UNCREATABLE("Made by the container")
};

struct BrowserSwitchNotifierForeign {
    Q_GADGET
    QML_FOREIGN(korvel::BrowserSwitchNotifier)
    QML_NAMED_ELEMENT(BrowserSwitchNotifier)
    QML_UNCREATABLE("Made by the container")
};

struct HardwareDecodeNotifierForeign {
    Q_GADGET
    QML_FOREIGN(korvel::HardwareDecodeNotifier)
    QML_NAMED_ELEMENT(HardwareDecodeNotifier)
    QML_UNCREATABLE("Made by the container")
};

} // namespace korvel

#pragma once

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

} // namespace korvel

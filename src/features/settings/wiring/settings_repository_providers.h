#pragma once

#include "core/providers/provider.h"
#include "features/settings/domain/format_preset.h"

#include <QList>

namespace korvel {

class SecretStore;
class SettingsLocalDatasource;
class SettingsRepository;

// Where proxy passwords are kept; start-up overrides it with the credential
// store. Until then passwords live for the process only.
extern const Provider<SecretStore> settingsSecretStoreProvider;
extern const Provider<SettingsLocalDatasource> settingsLocalDatasourceProvider;
extern const Provider<SettingsRepository> settingsRepositoryProvider;
// The presets offered, as stored.
extern const Provider<QList<FormatPresetExtended>> availableExtendedPresetsProvider;

} // namespace korvel

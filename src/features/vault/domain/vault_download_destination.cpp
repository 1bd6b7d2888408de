/*
 * Picks a save location: none without a preset, the vault marker if saveToVault is set, which
 * beats saveLocation, else saveLocation.
 */
#include "features/vault/domain/vault_download_destination.h"

#include "features/settings/domain/format_preset.h"

namespace korvel::VaultDownloadDestination {

std::optional<QString> forNullablePreset(const FormatPresetExtended* preset) {
    if (!preset)
        return std::nullopt;
    if (preset->saveToVault)
        return QString(kMarker);
    return preset->saveLocation;
}

} // namespace korvel::VaultDownloadDestination

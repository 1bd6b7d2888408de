#pragma once

#include "features/media_types/vault_download_paths.h"

namespace korvel {

struct FormatPresetExtended;

namespace VaultDownloadDestination {
// The preset's save location before an intake drops the marker: the marker
// when the preset saves into the vault; none without a preset.
std::optional<QString> forNullablePreset(const FormatPresetExtended* preset);
} // namespace VaultDownloadDestination

} // namespace korvel

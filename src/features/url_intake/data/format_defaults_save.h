#pragma once

#include "features/download_model/domain/entities/download_config.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class SettingsWritePath;

// Makes a download's per-request format overrides the new defaults in the
// settings, one write after the other. Switches are written only where the
// override differs from the setting. Answers true when every write held,
// false when the settings refused one (the settings then show their own
// failure).
QCoro::Task<bool> saveFormatOverridesAsDefaults(std::shared_ptr<SettingsWritePath> settings,
                                                DownloadConfig config);

} // namespace korvel

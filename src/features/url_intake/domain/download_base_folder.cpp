/*
 * Returns the saved folder untrimmed when it is neither blank nor the unresolved marker; otherwise
 * the brand's resolver supplies the platform default, worked out on each call.
 */
#include "features/url_intake/domain/download_base_folder.h"

#include "core/config/brand_config.h"
#include "core/storage/brand_download_path_resolver.h"
#include "features/settings/domain/settings_state.h"

namespace korvel {

QString downloadBaseFolder(const SettingsState& settings, const PathService& paths) {
    if (!settings.downloadPath.trimmed().isEmpty() && settings.downloadPath != unresolvedDownloadPath) {
        return settings.downloadPath;
    }
    return BrandDownloadPathResolver(BrandConfig::current(), paths).platformDefaultFolder();
}

} // namespace korvel

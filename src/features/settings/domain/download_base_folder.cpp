#include "features/settings/domain/download_base_folder.h"

#include "core/config/brand_config.h"
#include "core/storage/brand_download_path_resolver.h"
#include "features/settings/domain/settings_state.h"

namespace korvel {

bool isDownloadFolderResolved(const QString& setting) {
    return !setting.trimmed().isEmpty() && setting != unresolvedDownloadPath;
}

QString downloadBaseFolder(const SettingsState& settings, const PathService& paths) {
    return downloadBaseFolder(settings.downloadPath, paths);
}

QString downloadBaseFolder(const QString& setting, const PathService& paths) {
    if (isDownloadFolderResolved(setting)) {
        return setting;
    }
    return BrandDownloadPathResolver(BrandConfig::current(), paths).platformDefaultFolder();
}

} // namespace korvel

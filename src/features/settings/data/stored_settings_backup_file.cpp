#include "features/settings/data/stored_settings_backup_file.h"

#include "core/config/app_constants.h"
#include "core/config/brand_config.h"
#include "features/settings/data/settings_backup.h"
#include "features/settings/data/startup_migrations.h"

#include <stdexcept>

namespace korvel {

StoredSettingsBackupFile::StoredSettingsBackupFile(std::shared_ptr<PreferenceStore> store)
    : m_store(store ? std::move(store)
                    : throw std::invalid_argument("The settings' backup file needs a preference store")) {}

QByteArray StoredSettingsBackupFile::exportFile(const QDateTime& exportedAt) const {
    return SettingsBackup::buildFile(AppConstants::appName(), AppConstants::version(), exportedAt,
                                     SettingsBackup::exportSettings(*m_store));
}

QString StoredSettingsBackupFile::suggestedFileName() const {
    return SettingsBackup::suggestedFileName(BrandConfig::current().id());
}

std::optional<Json> StoredSettingsBackupFile::readFile(const QByteArray& bytes) const {
    return SettingsBackup::readFile(bytes);
}

QCoro::Task<SettingsRestoreResult> StoredSettingsBackupFile::restore(Json settings,
                                                                     QStringList allowedRoots) {
    const std::shared_ptr<PreferenceStore> store = m_store;
    auto restoring = SettingsBackup::restore(*store, std::move(settings), std::move(allowedRoots));
    const SettingsRestoreResult restored = co_await std::move(restoring);
    auto retiring = ClearHiddenDownloadFilters::removeRetiredKeys(store);
    co_await std::move(retiring);
    co_return restored;
}

} // namespace korvel

#pragma once

#include "features/settings/domain/settings_backup_file.h"

#include <memory>

namespace korvel {

class PreferenceStore;

// The backup file of the settings in the preference store, written for this
// application and brand.
class StoredSettingsBackupFile final : public SettingsBackupFile {
public:
    explicit StoredSettingsBackupFile(std::shared_ptr<PreferenceStore> store);

    QByteArray exportFile(const QDateTime& exportedAt) const override;
    QString suggestedFileName() const override;
    std::optional<Json> readFile(const QByteArray& bytes) const override;
    QCoro::Task<SettingsRestoreResult> restore(Json settings, QStringList allowedRoots) override;

private:
    std::shared_ptr<PreferenceStore> m_store;
};

} // namespace korvel

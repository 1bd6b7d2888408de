/*
 * Serves the settings state from a shared datasource, with or without a reload first, and forwards
 * the base class's reads and writes of single keys to it.
 */
#pragma once

#include "features/settings/domain/settings_repository.h"

#include <memory>

namespace korvel {

class BrandConfig;
class SettingsLocalDatasource;

class SettingsRepositoryImpl final : public SettingsRepository {
public:
    SettingsRepositoryImpl(std::shared_ptr<SettingsLocalDatasource> datasource, const BrandConfig& brand);

    QCoro::Task<std::optional<SettingsState>> loadSettings() override;
    std::optional<SettingsState> storedSettings() const override;
    QCoro::Task<bool> clearSettings() override;

protected:
    OptionalPreference stored(const QString& key, SettingStorage storage) const override;
    QCoro::Task<bool> write(QString key, OptionalPreference value) override;

private:
    // None when nothing is stored or the record cannot be read.
    static std::optional<SettingsState> readState(const SettingsLocalDatasource& ds, const BrandConfig& brand);
    // Static, so it needs no living repository.
    static SettingsState buildState(const SettingsLocalDatasource& ds, const BrandConfig& brand);

    // Shared so that a waiting loadSettings can keep it alive by itself.
    std::shared_ptr<SettingsLocalDatasource> m_datasource;
    // Not owned.
    const BrandConfig& m_brand;
};

} // namespace korvel

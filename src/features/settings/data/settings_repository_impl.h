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
    QCoro::Task<bool> clearSettings() override;

    QCoro::Task<bool> saveDownloadPath(QString value) override;
    QCoro::Task<bool> saveMaxConcurrentDownloads(int value) override;
    QCoro::Task<bool> saveThemeMode(ThemeMode value) override;
    QCoro::Task<bool> saveAutoStartDownloads(bool value) override;
    QCoro::Task<bool> saveAutoClipboardDetection(bool value) override;
    QCoro::Task<bool> saveUsePlatformSubfolders(bool value) override;
    QCoro::Task<bool> saveNotificationsEnabled(bool value) override;
    QCoro::Task<bool> saveMinimizeToTray(bool value) override;
    QCoro::Task<bool> saveDefaultDownloadFileType(DownloadFileType value) override;
    QCoro::Task<bool> saveDefaultDownloadQualityIntent(DownloadQualityIntent value) override;
    QCoro::Task<bool> saveDefaultDownloadQualityTarget(std::optional<PortableQualityTarget> value) override;
    QCoro::Task<bool> saveVideoCodecPreference(VideoCodecPreference value) override;
    QCoro::Task<bool> saveAudioCodecPreference(AudioCodecPreference value) override;
    QCoro::Task<bool> saveContainerFormatPreference(ContainerFormatPreference value) override;
    QCoro::Task<bool> saveFpsPreference(FpsPreference value) override;
    QCoro::Task<bool> saveMaxResolution(int value) override;
    QCoro::Task<bool> saveSubtitlesEnabled(bool value) override;
    QCoro::Task<bool> saveSubtitlesLanguages(QStringList value) override;
    QCoro::Task<bool> saveSubtitlesFormat(QString value) override;
    QCoro::Task<bool> saveEmbedSubtitles(bool value) override;
    QCoro::Task<bool> saveIncludeAutoSubs(bool value) override;
    QCoro::Task<bool> saveWriteThumbnail(bool value) override;
    QCoro::Task<bool> saveEmbedThumbnail(bool value) override;
    QCoro::Task<bool> saveEmbedMetadata(bool value) override;
    QCoro::Task<bool> saveEmbedChapters(bool value) override;
    QCoro::Task<bool> saveSponsorBlockEnabled(bool value) override;
    QCoro::Task<bool> saveSponsorBlockAction(QString value) override;
    QCoro::Task<bool> saveSponsorBlockCategories(QStringList value) override;
    QCoro::Task<bool> saveForceRemux(bool value) override;
    QCoro::Task<bool> saveTiktokRemoveWatermark(bool value) override;
    QCoro::Task<bool> saveProxyUrl(std::optional<QString> value) override;
    QCoro::Task<bool> saveProxyList(QStringList value) override;
    QCoro::Task<bool> saveGeoBypass(bool value) override;
    QCoro::Task<bool> saveGeoBypassCountry(std::optional<QString> value) override;
    QCoro::Task<bool> saveSocketTimeout(int value) override;
    QCoro::Task<bool> saveMaxRetries(int value) override;
    QCoro::Task<bool> saveHttpChunkSizeMb(int value) override;
    QCoro::Task<bool> saveDownloadsViewMode(QString value) override;
    QCoro::Task<bool> savePostDownloadAction(PostDownloadAction value) override;
    QCoro::Task<bool> saveBackgroundAudioEnabled(bool value) override;
    QCoro::Task<bool> saveGlobalBandwidthLimit(int value) override;
    QCoro::Task<bool> saveWifiOnlyMode(bool value) override;
    QCoro::Task<bool> saveAdaptiveSegments(bool value) override;
    QCoro::Task<bool> saveQuietHoursEnabled(bool value) override;
    QCoro::Task<bool> saveQuietHoursStart(int value) override;
    QCoro::Task<bool> saveQuietHoursEnd(int value) override;
    QCoro::Task<bool> saveQuietHoursBandwidthKbps(int value) override;

private:
    static SettingsState buildState(const SettingsLocalDatasource& ds, const BrandConfig& brand);

    std::shared_ptr<SettingsLocalDatasource> m_datasource;
    const BrandConfig& m_brand;
};

} // namespace korvel

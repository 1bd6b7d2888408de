#pragma once

#include "features/settings/domain/settings_state.h"

#include <qcorotask.h>

namespace korvel {

// What the settings notifier needs of storage: a load that answers none when
// nothing is stored, a reset, and one save per changeable setting, each
// answering whether the store accepted the write.
class SettingsRepository {
public:
    virtual ~SettingsRepository() = default;

    virtual QCoro::Task<std::optional<SettingsState>> loadSettings() = 0;
    virtual QCoro::Task<bool> clearSettings() = 0;

    virtual QCoro::Task<bool> saveDownloadPath(QString value) = 0;
    virtual QCoro::Task<bool> saveMaxConcurrentDownloads(int value) = 0;
    virtual QCoro::Task<bool> saveThemeMode(ThemeMode value) = 0;
    virtual QCoro::Task<bool> saveAutoStartDownloads(bool value) = 0;
    virtual QCoro::Task<bool> saveAutoClipboardDetection(bool value) = 0;
    virtual QCoro::Task<bool> saveUsePlatformSubfolders(bool value) = 0;
    virtual QCoro::Task<bool> saveNotificationsEnabled(bool value) = 0;
    virtual QCoro::Task<bool> saveMinimizeToTray(bool value) = 0;
    virtual QCoro::Task<bool> saveDefaultDownloadFileType(DownloadFileType value) = 0;
    virtual QCoro::Task<bool> saveDefaultDownloadQualityIntent(DownloadQualityIntent value) = 0;
    virtual QCoro::Task<bool>
    saveDefaultDownloadQualityTarget(std::optional<PortableQualityTarget> value) = 0;
    virtual QCoro::Task<bool> saveVideoCodecPreference(VideoCodecPreference value) = 0;
    virtual QCoro::Task<bool> saveAudioCodecPreference(AudioCodecPreference value) = 0;
    virtual QCoro::Task<bool> saveContainerFormatPreference(ContainerFormatPreference value) = 0;
    virtual QCoro::Task<bool> saveFpsPreference(FpsPreference value) = 0;
    virtual QCoro::Task<bool> saveMaxResolution(int value) = 0;
    virtual QCoro::Task<bool> saveSubtitlesEnabled(bool value) = 0;
    virtual QCoro::Task<bool> saveSubtitlesLanguages(QStringList value) = 0;
    virtual QCoro::Task<bool> saveSubtitlesFormat(QString value) = 0;
    virtual QCoro::Task<bool> saveEmbedSubtitles(bool value) = 0;
    virtual QCoro::Task<bool> saveIncludeAutoSubs(bool value) = 0;
    virtual QCoro::Task<bool> saveWriteThumbnail(bool value) = 0;
    virtual QCoro::Task<bool> saveEmbedThumbnail(bool value) = 0;
    virtual QCoro::Task<bool> saveEmbedMetadata(bool value) = 0;
    virtual QCoro::Task<bool> saveEmbedChapters(bool value) = 0;
    virtual QCoro::Task<bool> saveSponsorBlockEnabled(bool value) = 0;
    virtual QCoro::Task<bool> saveSponsorBlockAction(QString value) = 0;
    virtual QCoro::Task<bool> saveSponsorBlockCategories(QStringList value) = 0;
    virtual QCoro::Task<bool> saveForceRemux(bool value) = 0;
    virtual QCoro::Task<bool> saveTiktokRemoveWatermark(bool value) = 0;
    virtual QCoro::Task<bool> saveProxyUrl(std::optional<QString> value) = 0;
    virtual QCoro::Task<bool> saveProxyList(QStringList value) = 0;
    virtual QCoro::Task<bool> saveGeoBypass(bool value) = 0;
    virtual QCoro::Task<bool> saveGeoBypassCountry(std::optional<QString> value) = 0;
    virtual QCoro::Task<bool> saveSocketTimeout(int value) = 0;
    virtual QCoro::Task<bool> saveMaxRetries(int value) = 0;
    virtual QCoro::Task<bool> saveHttpChunkSizeMb(int value) = 0;
    virtual QCoro::Task<bool> saveDownloadsViewMode(QString value) = 0;
    virtual QCoro::Task<bool> savePostDownloadAction(PostDownloadAction value) = 0;
    virtual QCoro::Task<bool> saveBackgroundAudioEnabled(bool value) = 0;
    virtual QCoro::Task<bool> saveGlobalBandwidthLimit(int value) = 0;
    virtual QCoro::Task<bool> saveWifiOnlyMode(bool value) = 0;
    virtual QCoro::Task<bool> saveAdaptiveSegments(bool value) = 0;
    virtual QCoro::Task<bool> saveQuietHoursEnabled(bool value) = 0;
    virtual QCoro::Task<bool> saveQuietHoursStart(int value) = 0;
    virtual QCoro::Task<bool> saveQuietHoursEnd(int value) = 0;
    virtual QCoro::Task<bool> saveQuietHoursBandwidthKbps(int value) = 0;
};

} // namespace korvel

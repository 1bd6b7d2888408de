#pragma once

#include "features/settings/domain/setting_codec.h"
#include "features/settings/domain/settings_catalog.h"

#include <qcorotask.h>

namespace korvel {

// What the settings notifier needs of storage: a load that answers none when
// nothing is stored, a reset, and the read and the save of any setting, the
// save answering whether the store accepted the write.
class SettingsRepository {
public:
    virtual ~SettingsRepository() = default;

    virtual QCoro::Task<std::optional<SettingsState>> loadSettings() = 0;
    virtual QCoro::Task<bool> clearSettings() = 0;

    // The setting as its key holds it, or its absent value. The few settings
    // whose reading takes more than their own key (older keys, proxy
    // passwords, a fixed answer) get that reading from loadSettings only.
    template <class T> T read(const Setting<T>& setting) const {
        return decodeSetting(setting, stored(setting.key, setting.storage));
    }
    // Writes the value in its stored form, clamped where the setting clamps.
    template <class T> QCoro::Task<bool> save(const Setting<T>& setting, std::type_identity_t<T> value) {
        return write(setting.key, encodeSetting(setting, value));
    }

    // The named save of every setting a person can change.
    QCoro::Task<bool> saveDownloadPath(QString value) {
        return save(Settings::downloadPath, std::move(value));
    }
    QCoro::Task<bool> saveMaxConcurrentDownloads(int value) {
        return save(Settings::maxConcurrentDownloads, std::move(value));
    }
    QCoro::Task<bool> saveThemeMode(ThemeMode value) { return save(Settings::themeMode, std::move(value)); }
    QCoro::Task<bool> saveAutoStartDownloads(bool value) {
        return save(Settings::autoStartDownloads, std::move(value));
    }
    QCoro::Task<bool> saveAutoClipboardDetection(bool value) {
        return save(Settings::autoClipboardDetection, std::move(value));
    }
    QCoro::Task<bool> saveUsePlatformSubfolders(bool value) {
        return save(Settings::usePlatformSubfolders, std::move(value));
    }
    QCoro::Task<bool> saveNotificationsEnabled(bool value) {
        return save(Settings::notificationsEnabled, std::move(value));
    }
    QCoro::Task<bool> saveMinimizeToTray(bool value) {
        return save(Settings::minimizeToTray, std::move(value));
    }
    QCoro::Task<bool> saveDefaultDownloadFileType(DownloadFileType value) {
        return save(Settings::defaultDownloadFileType, std::move(value));
    }
    QCoro::Task<bool> saveDefaultDownloadQualityIntent(DownloadQualityIntent value) {
        return save(Settings::defaultDownloadQualityIntent, std::move(value));
    }
    QCoro::Task<bool> saveDefaultDownloadQualityTarget(std::optional<PortableQualityTarget> value) {
        return save(Settings::defaultDownloadQualityTarget, std::move(value));
    }
    QCoro::Task<bool> saveVideoCodecPreference(VideoCodecPreference value) {
        return save(Settings::videoCodecPreference, std::move(value));
    }
    QCoro::Task<bool> saveAudioCodecPreference(AudioCodecPreference value) {
        return save(Settings::audioCodecPreference, std::move(value));
    }
    QCoro::Task<bool> saveContainerFormatPreference(ContainerFormatPreference value) {
        return save(Settings::containerFormatPreference, std::move(value));
    }
    QCoro::Task<bool> saveFpsPreference(FpsPreference value) {
        return save(Settings::fpsPreference, std::move(value));
    }
    QCoro::Task<bool> saveMaxResolution(int value) { return save(Settings::maxResolution, std::move(value)); }
    QCoro::Task<bool> saveSubtitlesEnabled(bool value) {
        return save(Settings::subtitlesEnabled, std::move(value));
    }
    QCoro::Task<bool> saveSubtitlesLanguages(QStringList value) {
        return save(Settings::subtitlesLanguages, std::move(value));
    }
    QCoro::Task<bool> saveSubtitlesFormat(QString value) {
        return save(Settings::subtitlesFormat, std::move(value));
    }
    QCoro::Task<bool> saveEmbedSubtitles(bool value) {
        return save(Settings::embedSubtitles, std::move(value));
    }
    QCoro::Task<bool> saveIncludeAutoSubs(bool value) {
        return save(Settings::includeAutoSubs, std::move(value));
    }
    QCoro::Task<bool> saveWriteThumbnail(bool value) {
        return save(Settings::writeThumbnail, std::move(value));
    }
    QCoro::Task<bool> saveEmbedThumbnail(bool value) {
        return save(Settings::embedThumbnail, std::move(value));
    }
    QCoro::Task<bool> saveEmbedMetadata(bool value) {
        return save(Settings::embedMetadata, std::move(value));
    }
    QCoro::Task<bool> saveEmbedChapters(bool value) {
        return save(Settings::embedChapters, std::move(value));
    }
    QCoro::Task<bool> saveSponsorBlockEnabled(bool value) {
        return save(Settings::sponsorBlockEnabled, std::move(value));
    }
    QCoro::Task<bool> saveSponsorBlockAction(QString value) {
        return save(Settings::sponsorBlockAction, std::move(value));
    }
    QCoro::Task<bool> saveSponsorBlockCategories(QStringList value) {
        return save(Settings::sponsorBlockCategories, std::move(value));
    }
    QCoro::Task<bool> saveForceRemux(bool value) { return save(Settings::forceRemux, std::move(value)); }
    QCoro::Task<bool> saveTiktokRemoveWatermark(bool value) {
        return save(Settings::tiktokRemoveWatermark, std::move(value));
    }
    QCoro::Task<bool> saveProxyUrl(std::optional<QString> value) {
        return save(Settings::proxyUrl, std::move(value));
    }
    QCoro::Task<bool> saveProxyList(QStringList value) { return save(Settings::proxyList, std::move(value)); }
    QCoro::Task<bool> saveGeoBypass(bool value) { return save(Settings::geoBypass, std::move(value)); }
    QCoro::Task<bool> saveGeoBypassCountry(std::optional<QString> value) {
        return save(Settings::geoBypassCountry, std::move(value));
    }
    QCoro::Task<bool> saveSocketTimeout(int value) { return save(Settings::socketTimeout, std::move(value)); }
    QCoro::Task<bool> saveMaxRetries(int value) { return save(Settings::maxRetries, std::move(value)); }
    QCoro::Task<bool> saveHttpChunkSizeMb(int value) {
        return save(Settings::httpChunkSizeMb, std::move(value));
    }
    QCoro::Task<bool> saveDownloadsViewMode(QString value) {
        return save(Settings::downloadsViewMode, std::move(value));
    }
    QCoro::Task<bool> savePostDownloadAction(PostDownloadAction value) {
        return save(Settings::postDownloadAction, std::move(value));
    }
    QCoro::Task<bool> saveBackgroundAudioEnabled(bool value) {
        return save(Settings::backgroundAudioEnabled, std::move(value));
    }
    QCoro::Task<bool> saveGlobalBandwidthLimit(int value) {
        return save(Settings::globalBandwidthLimit, std::move(value));
    }
    QCoro::Task<bool> saveWifiOnlyMode(bool value) { return save(Settings::wifiOnlyMode, std::move(value)); }
    QCoro::Task<bool> saveAdaptiveSegments(bool value) {
        return save(Settings::adaptiveSegments, std::move(value));
    }
    QCoro::Task<bool> saveQuietHoursEnabled(bool value) {
        return save(Settings::quietHoursEnabled, std::move(value));
    }
    QCoro::Task<bool> saveQuietHoursStart(int value) {
        return save(Settings::quietHoursStart, std::move(value));
    }
    QCoro::Task<bool> saveQuietHoursEnd(int value) { return save(Settings::quietHoursEnd, std::move(value)); }
    QCoro::Task<bool> saveQuietHoursBandwidthKbps(int value) {
        return save(Settings::quietHoursBandwidthKbps, std::move(value));
    }

protected:
    // What the key holds when it holds a value of that kind; none otherwise.
    virtual OptionalPreference stored(const QString& key, SettingStorage storage) const = 0;
    // Writes the stored form of a setting; none removes the key.
    virtual QCoro::Task<bool> write(QString key, OptionalPreference value) = 0;
};

} // namespace korvel

#pragma once

#include "features/media_types/download_targets.h"
#include "features/media_types/media_preferences.h"
#include "features/settings/domain/platform_quality_preference.h"
#include "features/settings/domain/setting_codec.h"
#include "features/settings/domain/settings_catalog.h"

#include <QStringList>
#include <memory>
#include <qcorotask.h>

namespace korvel {

class ProxyCredentials;
class RefusalSafePreferences;
class SecretStore;

using PlatformPreferenceMap = std::vector<std::pair<VideoPlatform, PlatformQualityPreference>>;

// Reads and writes the settings keys. Reads take the store's in-memory view;
// a value of another type reads as absent (with a warning). Saves answer
// whether the store accepted the write.
class SettingsLocalDatasource final {
public:
    SettingsLocalDatasource(std::shared_ptr<RefusalSafePreferences> prefs,
                            std::shared_ptr<SecretStore> secrets);
    ~SettingsLocalDatasource();

    RefusalSafePreferences& preferences() const { return *m_prefs; }

    // What the key holds when it holds a value of that kind; none otherwise.
    OptionalPreference stored(const QString& key, SettingStorage storage) const;
    // Writes the stored form of a setting (none removes the key); the proxy
    // keys take their URLs' passwords to the secret store on the way.
    QCoro::Task<bool> write(QString key, OptionalPreference value);

    template <class T> T read(const Setting<T>& setting) const {
        return decodeSetting(setting, stored(setting.key, setting.storage));
    }
    // None when the key holds nothing readable.
    template <class T> std::optional<T> readIfStored(const Setting<T>& setting) const {
        const OptionalPreference value = stored(setting.key, setting.storage);
        return value ? SettingCodec<T>::decode(*value) : std::nullopt;
    }
    template <class T> QCoro::Task<bool> save(const Setting<T>& setting, std::type_identity_t<T> value) {
        return write(setting.key, encodeSetting(setting, value));
    }

    // The named read of every key of the settings key list; those defined
    // in the source file read more than their own key.
    bool getMinimizeToTray() const { return read(Settings::minimizeToTray); }
    std::optional<QString> getDownloadPath() const { return readIfStored(Settings::downloadPath); }
    std::optional<int> getMaxConcurrentDownloads() const {
        return readIfStored(Settings::maxConcurrentDownloads);
    }
    ThemeMode getThemeMode() const { return read(Settings::themeMode); }
    bool getAutoStartDownloads() const { return read(Settings::autoStartDownloads); }
    bool getAutoClipboardDetection() const { return read(Settings::autoClipboardDetection); }
    bool getUsePlatformSubfolders() const { return read(Settings::usePlatformSubfolders); }
    bool getNotificationsEnabled() const { return read(Settings::notificationsEnabled); }
    QualityPreference getPreferredQuality() const { return read(Settings::preferredQuality); }
    std::optional<DownloadFileType> getDefaultDownloadFileType() const {
        return readIfStored(Settings::defaultDownloadFileType);
    }
    std::optional<DownloadQualityIntent> getDefaultDownloadQualityIntent() const {
        return readIfStored(Settings::defaultDownloadQualityIntent);
    }
    std::optional<PortableQualityTarget> getDefaultDownloadQualityTarget() const {
        return read(Settings::defaultDownloadQualityTarget);
    }
    // Readable entries in stored order; an unreadable entry is left out
    // (and kept in the store by savePlatformPreference).
    PlatformPreferenceMap getPlatformPreferences() const;
    DownloadEngine getDownloadEngine() const;
    bool getEnableApiFallback() const { return read(Settings::enableApiFallback); }
    bool getAutoUpdateYtdlp() const { return read(Settings::autoUpdateYtdlp); }
    int getYtdlpTimeout() const { return read(Settings::ytdlpTimeout); }
    bool getShowDownloadMethodBadge() const { return read(Settings::showDownloadMethodBadge); }
    VideoCodecPreference getVideoCodecPreference() const { return read(Settings::videoCodecPreference); }
    AudioCodecPreference getAudioCodecPreference() const { return read(Settings::audioCodecPreference); }
    ContainerFormatPreference getContainerFormatPreference() const {
        return read(Settings::containerFormatPreference);
    }
    FpsPreference getFpsPreference() const { return read(Settings::fpsPreference); }
    int getMaxResolution() const { return read(Settings::maxResolution); }
    bool getSubtitlesEnabled() const { return read(Settings::subtitlesEnabled); }
    QStringList getSubtitlesLanguages() const;
    QString getSubtitlesFormat() const { return read(Settings::subtitlesFormat); }
    bool getEmbedSubtitles() const { return read(Settings::embedSubtitles); }
    bool getIncludeAutoSubs() const { return read(Settings::includeAutoSubs); }
    bool getWriteThumbnail() const { return read(Settings::writeThumbnail); }
    bool getEmbedThumbnail() const { return read(Settings::embedThumbnail); }
    bool getEmbedMetadata() const { return read(Settings::embedMetadata); }
    bool getEmbedChapters() const { return read(Settings::embedChapters); }
    bool getSponsorBlockEnabled() const { return read(Settings::sponsorBlockEnabled); }
    QString getSponsorBlockAction() const { return read(Settings::sponsorBlockAction); }
    QStringList getSponsorBlockCategories() const { return read(Settings::sponsorBlockCategories); }
    bool getForceRemux() const { return read(Settings::forceRemux); }
    bool getTiktokRemoveWatermark() const { return read(Settings::tiktokRemoveWatermark); }
    // With the password from the secret store put back.
    std::optional<QString> getProxyUrl() const;
    bool getGeoBypass() const { return read(Settings::geoBypass); }
    std::optional<QString> getGeoBypassCountry() const { return read(Settings::geoBypassCountry); }
    bool getArchiveEnabled() const { return read(Settings::archiveEnabled); }
    std::optional<QString> getDateAfter() const { return read(Settings::dateAfter); }
    std::optional<QString> getDateBefore() const { return read(Settings::dateBefore); }
    std::optional<int> getMinDuration() const { return read(Settings::minDuration); }
    std::optional<int> getMaxDuration() const { return read(Settings::maxDuration); }
    int getSocketTimeout() const { return read(Settings::socketTimeout); }
    int getMaxRetries() const { return read(Settings::maxRetries); }
    int getHttpChunkSizeMb() const { return read(Settings::httpChunkSizeMb); }
    QString getFilenameTemplate() const { return read(Settings::filenameTemplate); }
    QString getDownloadsViewMode() const;
    QStringList getProxyList() const;
    bool getAutoRetryEnabled() const { return read(Settings::autoRetryEnabled); }
    int getMaxSegments() const { return read(Settings::maxSegments); }
    bool getBackgroundAudioEnabled() const { return read(Settings::backgroundAudioEnabled); }
    bool getSystemPipEnabled() const;
    int getGlobalBandwidthLimit() const { return read(Settings::globalBandwidthLimit); }
    bool getWifiOnlyMode() const { return read(Settings::wifiOnlyMode); }
    bool getAutoThrottle() const { return read(Settings::autoThrottle); }
    bool getAdaptiveSegments() const { return read(Settings::adaptiveSegments); }
    bool getNetworkAwareQueueReorder() const { return read(Settings::networkAwareQueueReorder); }
    bool getQuietHoursEnabled() const { return read(Settings::quietHoursEnabled); }
    int getQuietHoursStart() const;
    int getQuietHoursEnd() const;
    int getQuietHoursBandwidthKbps() const { return read(Settings::quietHoursBandwidthKbps); }
    PostDownloadAction getPostDownloadAction() const { return read(Settings::postDownloadAction); }
    QString getPostDownloadTargetFolder() const { return read(Settings::postDownloadTargetFolder); }

    // The named save of every setting a person can change.
    QCoro::Task<bool> saveMinimizeToTray(bool v) { return save(Settings::minimizeToTray, std::move(v)); }
    QCoro::Task<bool> saveDownloadPath(QString v) { return save(Settings::downloadPath, std::move(v)); }
    QCoro::Task<bool> saveMaxConcurrentDownloads(int v) {
        return save(Settings::maxConcurrentDownloads, std::move(v));
    }
    QCoro::Task<bool> saveThemeMode(ThemeMode v) { return save(Settings::themeMode, std::move(v)); }
    QCoro::Task<bool> saveAutoStartDownloads(bool v) {
        return save(Settings::autoStartDownloads, std::move(v));
    }
    QCoro::Task<bool> saveAutoClipboardDetection(bool v) {
        return save(Settings::autoClipboardDetection, std::move(v));
    }
    QCoro::Task<bool> saveUsePlatformSubfolders(bool v) {
        return save(Settings::usePlatformSubfolders, std::move(v));
    }
    QCoro::Task<bool> saveNotificationsEnabled(bool v) {
        return save(Settings::notificationsEnabled, std::move(v));
    }
    QCoro::Task<bool> saveDefaultDownloadFileType(DownloadFileType v) {
        return save(Settings::defaultDownloadFileType, std::move(v));
    }
    QCoro::Task<bool> saveDefaultDownloadQualityIntent(DownloadQualityIntent v) {
        return save(Settings::defaultDownloadQualityIntent, std::move(v));
    }
    QCoro::Task<bool> saveDefaultDownloadQualityTarget(std::optional<PortableQualityTarget> v) {
        return save(Settings::defaultDownloadQualityTarget, std::move(v));
    }
    QCoro::Task<bool> savePlatformPreference(VideoPlatform platform, PlatformQualityPreference preference);
    QCoro::Task<bool> saveVideoCodecPreference(VideoCodecPreference v) {
        return save(Settings::videoCodecPreference, std::move(v));
    }
    QCoro::Task<bool> saveAudioCodecPreference(AudioCodecPreference v) {
        return save(Settings::audioCodecPreference, std::move(v));
    }
    QCoro::Task<bool> saveContainerFormatPreference(ContainerFormatPreference v) {
        return save(Settings::containerFormatPreference, std::move(v));
    }
    QCoro::Task<bool> saveFpsPreference(FpsPreference v) {
        return save(Settings::fpsPreference, std::move(v));
    }
    QCoro::Task<bool> saveMaxResolution(int v) { return save(Settings::maxResolution, std::move(v)); }
    QCoro::Task<bool> saveSubtitlesEnabled(bool v) { return save(Settings::subtitlesEnabled, std::move(v)); }
    QCoro::Task<bool> saveSubtitlesLanguages(QStringList v) {
        return save(Settings::subtitlesLanguages, std::move(v));
    }
    QCoro::Task<bool> saveSubtitlesFormat(QString v) { return save(Settings::subtitlesFormat, std::move(v)); }
    QCoro::Task<bool> saveEmbedSubtitles(bool v) { return save(Settings::embedSubtitles, std::move(v)); }
    QCoro::Task<bool> saveIncludeAutoSubs(bool v) { return save(Settings::includeAutoSubs, std::move(v)); }
    QCoro::Task<bool> saveWriteThumbnail(bool v) { return save(Settings::writeThumbnail, std::move(v)); }
    QCoro::Task<bool> saveEmbedThumbnail(bool v) { return save(Settings::embedThumbnail, std::move(v)); }
    QCoro::Task<bool> saveEmbedMetadata(bool v) { return save(Settings::embedMetadata, std::move(v)); }
    QCoro::Task<bool> saveEmbedChapters(bool v) { return save(Settings::embedChapters, std::move(v)); }
    QCoro::Task<bool> saveSponsorBlockEnabled(bool v) {
        return save(Settings::sponsorBlockEnabled, std::move(v));
    }
    QCoro::Task<bool> saveSponsorBlockAction(QString v) {
        return save(Settings::sponsorBlockAction, std::move(v));
    }
    QCoro::Task<bool> saveSponsorBlockCategories(QStringList v) {
        return save(Settings::sponsorBlockCategories, std::move(v));
    }
    QCoro::Task<bool> saveForceRemux(bool v) { return save(Settings::forceRemux, std::move(v)); }
    QCoro::Task<bool> saveTiktokRemoveWatermark(bool v) {
        return save(Settings::tiktokRemoveWatermark, std::move(v));
    }
    // The password goes to the secret store, the URL without it to the
    // preferences; false for an invalid URL.
    QCoro::Task<bool> saveProxyUrl(std::optional<QString> value);
    QCoro::Task<bool> saveGeoBypass(bool v) { return save(Settings::geoBypass, std::move(v)); }
    QCoro::Task<bool> saveGeoBypassCountry(std::optional<QString> v) {
        return save(Settings::geoBypassCountry, std::move(v));
    }
    QCoro::Task<bool> saveSocketTimeout(int v) { return save(Settings::socketTimeout, std::move(v)); }
    QCoro::Task<bool> saveMaxRetries(int v) { return save(Settings::maxRetries, std::move(v)); }
    QCoro::Task<bool> saveHttpChunkSizeMb(int v) { return save(Settings::httpChunkSizeMb, std::move(v)); }
    QCoro::Task<bool> saveDownloadsViewMode(QString v) {
        return save(Settings::downloadsViewMode, std::move(v));
    }
    QCoro::Task<bool> saveProxyList(QStringList value);
    QCoro::Task<bool> saveBackgroundAudioEnabled(bool v) {
        return save(Settings::backgroundAudioEnabled, std::move(v));
    }
    QCoro::Task<bool> saveGlobalBandwidthLimit(int v) {
        return save(Settings::globalBandwidthLimit, std::move(v));
    }
    QCoro::Task<bool> saveWifiOnlyMode(bool v) { return save(Settings::wifiOnlyMode, std::move(v)); }
    QCoro::Task<bool> saveAdaptiveSegments(bool v) { return save(Settings::adaptiveSegments, std::move(v)); }
    QCoro::Task<bool> saveQuietHoursEnabled(bool v) {
        return save(Settings::quietHoursEnabled, std::move(v));
    }
    QCoro::Task<bool> saveQuietHoursStart(int v) { return save(Settings::quietHoursStart, std::move(v)); }
    QCoro::Task<bool> saveQuietHoursEnd(int v) { return save(Settings::quietHoursEnd, std::move(v)); }
    QCoro::Task<bool> saveQuietHoursBandwidthKbps(int v) {
        return save(Settings::quietHoursBandwidthKbps, std::move(v));
    }
    QCoro::Task<bool> savePostDownloadAction(PostDownloadAction v) {
        return save(Settings::postDownloadAction, std::move(v));
    }

    bool hasStoredSettings() const;
    QCoro::Task<bool> clearAll();
    // Re-reads the durable copy and the proxy passwords; moves a password
    // still stored in the clear into the secret store.
    QCoro::Task<> reload();

private:
    template <class T>
    std::optional<T> lenient(const QString& key,
                             std::optional<T> (RefusalSafePreferences::*read)(const QString&) const) const;
    std::optional<QString> storedText(const QString& key) const;
    std::optional<bool> storedBool(const QString& key) const;
    std::optional<qint64> storedInt(const QString& key) const;
    std::optional<QStringList> storedList(const QString& key) const;
    QCoro::Task<bool> writeProxyText(QString key, QString storedText, QStringList urls);
    static QCoro::Task<> moveClearPasswords(std::shared_ptr<RefusalSafePreferences> prefs,
                                            std::shared_ptr<ProxyCredentials> credentials);
    static QStringList storedProxyUrls(const RefusalSafePreferences& prefs);
    int quietHoursMinute(const QString& minutesKey, const QString& hourKey, int absentHour) const;
    std::optional<QString> uiLanguageCode() const;

    std::shared_ptr<RefusalSafePreferences> m_prefs;
    std::shared_ptr<ProxyCredentials> m_proxyCredentials;
};

} // namespace korvel

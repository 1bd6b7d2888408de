#pragma once

#include "features/media_types/download_targets.h"
#include "features/media_types/media_preferences.h"
#include "features/settings/domain/platform_quality_preference.h"
#include "features/settings/domain/setting.h"

#include <QStringList>
#include <map>
#include <memory>
#include <qcorotask.h>

namespace korvel {

class ProxyCredentials;
class RefusalSafePreferences;
class SecretStore;

using PlatformPreferenceMap = std::vector<std::pair<VideoPlatform, PlatformQualityPreference>>;

// Reads and writes the settings keys. Getters read the store's in-memory
// view; a value of another type reads as absent (with a warning). Saves
// answer whether the store accepted the write.
class SettingsLocalDatasource final {
public:
    SettingsLocalDatasource(std::shared_ptr<RefusalSafePreferences> prefs,
                            std::shared_ptr<SecretStore> secrets);
    ~SettingsLocalDatasource();

    RefusalSafePreferences& preferences() const { return *m_prefs; }

    bool getMinimizeToTray() const;
    std::optional<QString> getDownloadPath() const;
    std::optional<int> getMaxConcurrentDownloads() const;
    ThemeMode getThemeMode() const;
    bool getAutoStartDownloads() const;
    bool getAutoClipboardDetection() const;
    bool getUsePlatformSubfolders() const;
    bool getNotificationsEnabled() const;
    QualityPreference getPreferredQuality() const;
    std::optional<DownloadFileType> getDefaultDownloadFileType() const;
    std::optional<DownloadQualityIntent> getDefaultDownloadQualityIntent() const;
    std::optional<PortableQualityTarget> getDefaultDownloadQualityTarget() const;
    // Readable entries in stored order; an unreadable entry is left out
    // (and kept in the store by savePlatformPreference).
    PlatformPreferenceMap getPlatformPreferences() const;
    DownloadEngine getDownloadEngine() const;
    bool getEnableApiFallback() const;
    bool getAutoUpdateYtdlp() const;
    int getYtdlpTimeout() const;
    bool getShowDownloadMethodBadge() const;
    VideoCodecPreference getVideoCodecPreference() const;
    AudioCodecPreference getAudioCodecPreference() const;
    ContainerFormatPreference getContainerFormatPreference() const;
    FpsPreference getFpsPreference() const;
    int getMaxResolution() const;
    bool getSubtitlesEnabled() const;
    QStringList getSubtitlesLanguages() const;
    QString getSubtitlesFormat() const;
    bool getEmbedSubtitles() const;
    bool getIncludeAutoSubs() const;
    bool getWriteThumbnail() const;
    bool getEmbedThumbnail() const;
    bool getEmbedMetadata() const;
    bool getEmbedChapters() const;
    bool getSponsorBlockEnabled() const;
    QString getSponsorBlockAction() const;
    QStringList getSponsorBlockCategories() const;
    bool getForceRemux() const;
    bool getTiktokRemoveWatermark() const;
    // With the password from the secret store put back.
    std::optional<QString> getProxyUrl() const;
    bool getGeoBypass() const;
    std::optional<QString> getGeoBypassCountry() const;
    bool getArchiveEnabled() const;
    std::optional<QString> getDateAfter() const;
    std::optional<QString> getDateBefore() const;
    std::optional<int> getMinDuration() const;
    std::optional<int> getMaxDuration() const;
    int getSocketTimeout() const;
    int getMaxRetries() const;
    int getHttpChunkSizeMb() const;
    QString getFilenameTemplate() const;
    QString getDownloadsViewMode() const;
    QStringList getProxyList() const;
    bool getAutoRetryEnabled() const;
    int getMaxSegments() const;
    bool getBackgroundAudioEnabled() const;
    bool getSystemPipEnabled() const;
    int getGlobalBandwidthLimit() const;
    bool getWifiOnlyMode() const;
    bool getAutoThrottle() const;
    bool getAdaptiveSegments() const;
    bool getNetworkAwareQueueReorder() const;
    bool getQuietHoursEnabled() const;
    int getQuietHoursStart() const;
    int getQuietHoursEnd() const;
    int getQuietHoursBandwidthKbps() const;
    PostDownloadAction getPostDownloadAction() const;
    QString getPostDownloadTargetFolder() const;

    QCoro::Task<bool> saveMinimizeToTray(bool value);
    QCoro::Task<bool> saveDownloadPath(QString value);
    QCoro::Task<bool> saveMaxConcurrentDownloads(int value);
    QCoro::Task<bool> saveThemeMode(ThemeMode value);
    QCoro::Task<bool> saveAutoStartDownloads(bool value);
    QCoro::Task<bool> saveAutoClipboardDetection(bool value);
    QCoro::Task<bool> saveUsePlatformSubfolders(bool value);
    QCoro::Task<bool> saveNotificationsEnabled(bool value);
    QCoro::Task<bool> saveDefaultDownloadFileType(DownloadFileType value);
    QCoro::Task<bool> saveDefaultDownloadQualityIntent(DownloadQualityIntent value);
    QCoro::Task<bool> saveDefaultDownloadQualityTarget(std::optional<PortableQualityTarget> value);
    QCoro::Task<bool> savePlatformPreference(VideoPlatform platform, PlatformQualityPreference preference);
    QCoro::Task<bool> saveVideoCodecPreference(VideoCodecPreference value);
    QCoro::Task<bool> saveAudioCodecPreference(AudioCodecPreference value);
    QCoro::Task<bool> saveContainerFormatPreference(ContainerFormatPreference value);
    QCoro::Task<bool> saveFpsPreference(FpsPreference value);
    QCoro::Task<bool> saveMaxResolution(int value);
    QCoro::Task<bool> saveSubtitlesEnabled(bool value);
    QCoro::Task<bool> saveSubtitlesLanguages(QStringList value);
    QCoro::Task<bool> saveSubtitlesFormat(QString value);
    QCoro::Task<bool> saveEmbedSubtitles(bool value);
    QCoro::Task<bool> saveIncludeAutoSubs(bool value);
    QCoro::Task<bool> saveWriteThumbnail(bool value);
    QCoro::Task<bool> saveEmbedThumbnail(bool value);
    QCoro::Task<bool> saveEmbedMetadata(bool value);
    QCoro::Task<bool> saveEmbedChapters(bool value);
    QCoro::Task<bool> saveSponsorBlockEnabled(bool value);
    QCoro::Task<bool> saveSponsorBlockAction(QString value);
    QCoro::Task<bool> saveSponsorBlockCategories(QStringList value);
    QCoro::Task<bool> saveForceRemux(bool value);
    QCoro::Task<bool> saveTiktokRemoveWatermark(bool value);
    // The password goes to the secret store, the URL without it to the
    // preferences; false for an invalid URL.
    QCoro::Task<bool> saveProxyUrl(std::optional<QString> value);
    QCoro::Task<bool> saveGeoBypass(bool value);
    QCoro::Task<bool> saveGeoBypassCountry(std::optional<QString> value);
    QCoro::Task<bool> saveSocketTimeout(int value);
    QCoro::Task<bool> saveMaxRetries(int value);
    QCoro::Task<bool> saveHttpChunkSizeMb(int value);
    QCoro::Task<bool> saveDownloadsViewMode(QString value);
    QCoro::Task<bool> saveProxyList(QStringList value);
    QCoro::Task<bool> saveBackgroundAudioEnabled(bool value);
    QCoro::Task<bool> saveGlobalBandwidthLimit(int value);
    QCoro::Task<bool> saveWifiOnlyMode(bool value);
    QCoro::Task<bool> saveAdaptiveSegments(bool value);
    QCoro::Task<bool> saveQuietHoursEnabled(bool value);
    QCoro::Task<bool> saveQuietHoursStart(int value);
    QCoro::Task<bool> saveQuietHoursEnd(int value);
    QCoro::Task<bool> saveQuietHoursBandwidthKbps(int value);
    QCoro::Task<bool> savePostDownloadAction(PostDownloadAction value);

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
    std::optional<int> readOptionalInt(const QString& key) const;
    QString readText(const QString& key, const QString& absent) const;
    // The stored value of a plain setting, or its absent value.
    template <class T>
    T value(const Setting<T>& setting) const;
    template <class T>
    QCoro::Task<bool> store(const Setting<T>& setting, T value);
    QCoro::Task<bool> writeText(const QString& key, const QString& value);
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

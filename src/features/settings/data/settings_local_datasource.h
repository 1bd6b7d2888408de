#pragma once

#include "features/media_types/domain/download_targets.h"
#include "features/media_types/domain/media_preferences.h"
#include "features/settings/domain/platform_preference_records.h"
#include "features/settings/domain/setting_codec.h"
#include "features/settings/domain/settings_catalog.h"

#include <QStringList>
#include <memory>
#include <qcorotask.h>

namespace korvel {

class ProxyCredentials;
class RefusalSafePreferences;
class SecretStore;

// Reads and writes the settings keys. Reads take the store's in-memory view;
// a value of another type reads as absent (with a warning). Saves answer
// whether the store accepted the write.
class SettingsLocalDatasource final : public PlatformPreferenceRecords {
public:
    SettingsLocalDatasource(std::shared_ptr<RefusalSafePreferences> prefs,
                            std::shared_ptr<SecretStore> secrets);
    ~SettingsLocalDatasource() override;

    RefusalSafePreferences& preferences() const { return *m_prefs; }

    // What the key holds when it holds a value of that kind; none otherwise.
    OptionalPreference stored(const QString& key, SettingStorage storage) const;
    // Writes the stored form of a setting (none removes the key); the proxy
    // keys take their URLs' passwords to the secret store on the way.
    QCoro::Task<bool> write(QString key, OptionalPreference value);

    // The setting as its key holds it, or its absent value.
    template <class T> T read(const Setting<T>& setting) const {
        return decodeSetting(setting, stored(setting.key, setting.storage));
    }
    // None when the key holds nothing readable.
    template <class T> std::optional<T> readIfStored(const Setting<T>& setting) const {
        const OptionalPreference value = stored(setting.key, setting.storage);
        return value ? SettingCodec<T>::decode(*value) : std::nullopt;
    }
    // Writes the value in its stored form, clamped where the setting clamps.
    template <class T> QCoro::Task<bool> save(const Setting<T>& setting, std::type_identity_t<T> value) {
        return write(setting.key, encodeSetting(setting, value));
    }

    // The readings that take more than the setting's own key.

    // Readable entries in stored order; an unreadable entry is left out
    // (and kept in the store by savePlatformPreference).
    PlatformPreferenceMap getPlatformPreferences() const override;
    // The stored type is checked, but the engine is fixed.
    DownloadEngine getDownloadEngine() const;
    // Absent: the interface language when it is one of ours, else "en".
    QStringList getSubtitlesLanguages() const;
    // With the password from the secret store put back.
    std::optional<QString> getProxyUrl() const;
    // "list", "compact" or "grid"; any other text reads as "list".
    QString getDownloadsViewMode() const;
    QStringList getProxyList() const;
    // Falls back to the older key.
    bool getSystemPipEnabled() const;
    // Minutes of the day; the older hour keys fill them when absent.
    int getQuietHoursStart() const;
    int getQuietHoursEnd() const;

    // Rewrites one platform's member of the stored object.
    QCoro::Task<bool> savePlatformPreference(VideoPlatform platform, PlatformQualityPreference preference) override;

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
    // The password goes to the secret store, the URL without it to the
    // preferences; false for an invalid URL.
    QCoro::Task<bool> writeProxyUrl(std::optional<QString> value);
    QCoro::Task<bool> writeProxyList(QStringList value);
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

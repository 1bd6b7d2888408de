#include "features/settings/data/settings_local_datasource.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/storage/preferences/refusal_safe_preferences.h"
#include "features/settings/data/proxy_credentials.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/domain/proxy_url.h"

#include <QRegularExpression>
#include <limits>

namespace korvel {

namespace K = Settings;

namespace {
int clampToInt(qint64 value) {
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

const QStringList& supportedLanguageCodes() {
    static const QStringList codes{QStringLiteral("en"), QStringLiteral("vi"), QStringLiteral("es"),
                                   QStringLiteral("pt"), QStringLiteral("ja"), QStringLiteral("ar"),
                                   QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("hi"),
                                   QStringLiteral("id"), QStringLiteral("ko"), QStringLiteral("ru"),
                                   QStringLiteral("th"), QStringLiteral("tr"), QStringLiteral("zh")};
    return codes;
}

QStringList withoutPasswords(const QStringList& urls) {
    QStringList result;
    for (const QString& url : urls)
        result.append(splitProxyPassword(url).withoutPassword);
    return result;
}
} // namespace

SettingsLocalDatasource::SettingsLocalDatasource(std::shared_ptr<RefusalSafePreferences> prefs,
                                                 std::shared_ptr<SecretStore> secrets)
    : m_prefs(std::move(prefs))
    , m_proxyCredentials(std::make_shared<ProxyCredentials>(std::move(secrets))) {}

SettingsLocalDatasource::~SettingsLocalDatasource() = default;

template <class T>
std::optional<T> SettingsLocalDatasource::lenient(
    const QString& key, std::optional<T> (RefusalSafePreferences::*read)(const QString&) const) const {
    try {
        return ((*m_prefs).*read)(key);
    } catch (const PreferenceTypeException&) {
        // One mistyped value must not cost the user every other setting.
        appLogger().warning(QStringLiteral("Setting \"") + key +
                            QStringLiteral("\" holds a value of another type; its default is used"));
        return std::nullopt;
    }
}

std::optional<QString> SettingsLocalDatasource::storedText(const QString& key) const {
    return lenient<QString>(key, &RefusalSafePreferences::getString);
}
std::optional<bool> SettingsLocalDatasource::storedBool(const QString& key) const {
    return lenient<bool>(key, &RefusalSafePreferences::getBool);
}
std::optional<qint64> SettingsLocalDatasource::storedInt(const QString& key) const {
    return lenient<qint64>(key, &RefusalSafePreferences::getInt);
}
std::optional<QStringList> SettingsLocalDatasource::storedList(const QString& key) const {
    return lenient<QStringList>(key, &RefusalSafePreferences::getStringList);
}

std::optional<int> SettingsLocalDatasource::readOptionalInt(const QString& key) const {
    const auto value = storedInt(key);
    return value ? std::optional<int>(clampToInt(*value)) : std::nullopt;
}

QString SettingsLocalDatasource::readText(const QString& key, const QString& absent) const {
    return storedText(key).value_or(absent);
}

template <class T>
T SettingsLocalDatasource::value(const Setting<T>& setting) const {
    if constexpr (std::is_same_v<T, bool>)
        return storedBool(setting.key).value_or(setting.absent);
    else if constexpr (std::is_same_v<T, int>)
        return readOptionalInt(setting.key).value_or(setting.absent);
    else if constexpr (std::is_same_v<T, QStringList>)
        return storedList(setting.key).value_or(setting.absent);
    else
        return readText(setting.key, setting.absent);
}

template <class T>
QCoro::Task<bool> SettingsLocalDatasource::store(const Setting<T>& setting, T value) {
    if constexpr (std::is_enum_v<T>)
        return m_prefs->write(setting.key, PreferenceValue(toString(value)));
    else if constexpr (std::is_same_v<T, int>)
        return m_prefs->write(setting.key, PreferenceValue(qint64(value)));
    else
        return m_prefs->write(setting.key, PreferenceValue(value));
}

bool SettingsLocalDatasource::getMinimizeToTray() const {
    return value(K::minimizeToTray);
}
std::optional<QString> SettingsLocalDatasource::getDownloadPath() const {
    return storedText(K::downloadPath);
}
std::optional<int> SettingsLocalDatasource::getMaxConcurrentDownloads() const {
    return readOptionalInt(K::maxConcurrentDownloads);
}

ThemeMode SettingsLocalDatasource::getThemeMode() const {
    const QString text = readText(K::themeMode, QString());
    if (text == QLatin1String("light"))
        return ThemeMode::light;
    if (text == QLatin1String("dark"))
        return ThemeMode::dark;
    return ThemeMode::system;
}

bool SettingsLocalDatasource::getAutoStartDownloads() const {
    return value(K::autoStartDownloads);
}
bool SettingsLocalDatasource::getAutoClipboardDetection() const {
    return value(K::autoClipboardDetection);
}
bool SettingsLocalDatasource::getUsePlatformSubfolders() const {
    return value(K::usePlatformSubfolders);
}
bool SettingsLocalDatasource::getNotificationsEnabled() const {
    return value(K::notificationsEnabled);
}
QualityPreference SettingsLocalDatasource::getPreferredQuality() const {
    return qualityFromDbString(storedText(K::preferredQuality));
}

std::optional<DownloadFileType> SettingsLocalDatasource::getDefaultDownloadFileType() const {
    const auto text = storedText(K::defaultDownloadFileType);
    return text ? std::optional(downloadFileTypeFromString(*text)) : std::nullopt;
}

std::optional<DownloadQualityIntent> SettingsLocalDatasource::getDefaultDownloadQualityIntent() const {
    const auto text = storedText(K::defaultDownloadQualityIntent);
    return text ? std::optional(downloadQualityIntentFromString(*text)) : std::nullopt;
}

std::optional<PortableQualityTarget> SettingsLocalDatasource::getDefaultDownloadQualityTarget() const {
    const auto text = storedText(K::defaultDownloadQualityTarget);
    if (!text || text->isEmpty())
        return std::nullopt;
    const Json json = parseJsonLenient(text->toUtf8());
    if (!json.is_object())
        return std::nullopt;
    try {
        return PortableQualityTarget::fromJson(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

PlatformPreferenceMap SettingsLocalDatasource::getPlatformPreferences() const {
    PlatformPreferenceMap map;
    const auto text = storedText(K::platformPreferences);
    if (!text || text->isEmpty())
        return map;
    const Json json = parseJsonLenient(text->toUtf8());
    if (!json.is_object()) {
        appLogger().warning(QStringLiteral("Saved platform preferences are unreadable; none are applied"));
        return map;
    }
    for (const auto& [name, value] : json.items()) {
        try {
            PlatformQualityPreference preference = PlatformQualityPreference::fromJson(value);
            const VideoPlatform platform = VideoPlatformX::fromDbString(toQString(name));
            auto existing =
                std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == platform; });
            if (existing != map.end())
                existing->second = std::move(preference);
            else
                map.emplace_back(platform, std::move(preference));
        } catch (const std::exception& error) {
            appLogger().warning(QStringLiteral("Skipped the unreadable saved preference of \"") +
                                toQString(name) + QStringLiteral("\": ") + QString::fromUtf8(error.what()));
        }
    }
    return map;
}

DownloadEngine SettingsLocalDatasource::getDownloadEngine() const {
    // Read for its type check only: the engine is fixed.
    storedText(K::downloadEngine);
    return DownloadEngine::ytdlpOnly;
}

bool SettingsLocalDatasource::getEnableApiFallback() const {
    return value(K::enableApiFallback);
}
bool SettingsLocalDatasource::getAutoUpdateYtdlp() const {
    return value(K::autoUpdateYtdlp);
}
int SettingsLocalDatasource::getYtdlpTimeout() const {
    return value(K::ytdlpTimeout);
}
bool SettingsLocalDatasource::getShowDownloadMethodBadge() const {
    return value(K::showDownloadMethodBadge);
}
VideoCodecPreference SettingsLocalDatasource::getVideoCodecPreference() const {
    return videoCodecFromDbString(storedText(K::videoCodecPreference));
}
AudioCodecPreference SettingsLocalDatasource::getAudioCodecPreference() const {
    return audioCodecFromDbString(storedText(K::audioCodecPreference));
}
ContainerFormatPreference SettingsLocalDatasource::getContainerFormatPreference() const {
    return containerFormatFromDbString(storedText(K::containerFormatPreference));
}
FpsPreference SettingsLocalDatasource::getFpsPreference() const {
    return fpsFromDbString(storedText(K::fpsPreference));
}
int SettingsLocalDatasource::getMaxResolution() const {
    return value(K::maxResolution);
}
bool SettingsLocalDatasource::getSubtitlesEnabled() const {
    return value(K::subtitlesEnabled);
}

std::optional<QString> SettingsLocalDatasource::uiLanguageCode() const {
    const auto locale = storedText(K::locale);
    if (!locale || locale->isEmpty())
        return std::nullopt;
    static const QRegularExpression separator(QStringLiteral("[_-]"));
    const QString code = locale->split(separator).first().trimmed().toLower();
    if (!supportedLanguageCodes().contains(code))
        return std::nullopt;
    return code;
}

QStringList SettingsLocalDatasource::getSubtitlesLanguages() const {
    if (const auto stored = storedList(K::subtitlesLanguages))
        return *stored;
    return {uiLanguageCode().value_or(QStringLiteral("en"))};
}

QString SettingsLocalDatasource::getSubtitlesFormat() const {
    return value(K::subtitlesFormat);
}
bool SettingsLocalDatasource::getEmbedSubtitles() const {
    return value(K::embedSubtitles);
}
bool SettingsLocalDatasource::getIncludeAutoSubs() const {
    return value(K::includeAutoSubs);
}
bool SettingsLocalDatasource::getWriteThumbnail() const {
    return value(K::writeThumbnail);
}
bool SettingsLocalDatasource::getEmbedThumbnail() const {
    return value(K::embedThumbnail);
}
bool SettingsLocalDatasource::getEmbedMetadata() const {
    return value(K::embedMetadata);
}
bool SettingsLocalDatasource::getEmbedChapters() const {
    return value(K::embedChapters);
}
bool SettingsLocalDatasource::getSponsorBlockEnabled() const {
    return value(K::sponsorBlockEnabled);
}
QString SettingsLocalDatasource::getSponsorBlockAction() const {
    return value(K::sponsorBlockAction);
}
QStringList SettingsLocalDatasource::getSponsorBlockCategories() const {
    return value(K::sponsorBlockCategories);
}
bool SettingsLocalDatasource::getForceRemux() const {
    return value(K::forceRemux);
}
bool SettingsLocalDatasource::getTiktokRemoveWatermark() const {
    return value(K::tiktokRemoveWatermark);
}

std::optional<QString> SettingsLocalDatasource::getProxyUrl() const {
    const auto normalized = normalizeProxyUrl(storedText(K::proxyUrl));
    if (!normalized)
        return std::nullopt;
    return m_proxyCredentials->complete(*normalized);
}

bool SettingsLocalDatasource::getGeoBypass() const {
    return value(K::geoBypass);
}
std::optional<QString> SettingsLocalDatasource::getGeoBypassCountry() const {
    return storedText(K::geoBypassCountry);
}
bool SettingsLocalDatasource::getArchiveEnabled() const {
    return value(K::archiveEnabled);
}
std::optional<QString> SettingsLocalDatasource::getDateAfter() const {
    return storedText(K::dateAfter);
}
std::optional<QString> SettingsLocalDatasource::getDateBefore() const {
    return storedText(K::dateBefore);
}
std::optional<int> SettingsLocalDatasource::getMinDuration() const {
    return readOptionalInt(K::minDuration);
}
std::optional<int> SettingsLocalDatasource::getMaxDuration() const {
    return readOptionalInt(K::maxDuration);
}
int SettingsLocalDatasource::getSocketTimeout() const {
    return value(K::socketTimeout);
}
int SettingsLocalDatasource::getMaxRetries() const {
    return value(K::maxRetries);
}
int SettingsLocalDatasource::getHttpChunkSizeMb() const {
    return value(K::httpChunkSizeMb);
}
QString SettingsLocalDatasource::getFilenameTemplate() const {
    return value(K::filenameTemplate);
}

QString SettingsLocalDatasource::getDownloadsViewMode() const {
    const QString mode = readText(K::downloadsViewMode, QString());
    if (mode == QLatin1String("list") || mode == QLatin1String("compact") || mode == QLatin1String("grid"))
        return mode;
    return QStringLiteral("list");
}

QStringList SettingsLocalDatasource::getProxyList() const {
    QStringList result;
    const QString stored = readText(K::proxyList, QString());
    for (const QString& line : stored.split(QLatin1Char('\n')))
        if (const auto normalized = normalizeProxyUrl(line))
            result.append(m_proxyCredentials->complete(*normalized));
    return result;
}

bool SettingsLocalDatasource::getAutoRetryEnabled() const {
    return value(K::autoRetryEnabled);
}
int SettingsLocalDatasource::getMaxSegments() const {
    return value(K::maxSegments);
}
bool SettingsLocalDatasource::getBackgroundAudioEnabled() const {
    return value(K::backgroundAudioEnabled);
}
bool SettingsLocalDatasource::getSystemPipEnabled() const {
    if (const auto current = storedBool(K::systemPipEnabled))
        return *current;
    return value(K::olderSystemPipEnabled);
}
int SettingsLocalDatasource::getGlobalBandwidthLimit() const {
    return value(K::globalBandwidthLimit);
}
bool SettingsLocalDatasource::getWifiOnlyMode() const {
    return value(K::wifiOnlyMode);
}
bool SettingsLocalDatasource::getAutoThrottle() const {
    return value(K::autoThrottle);
}
bool SettingsLocalDatasource::getAdaptiveSegments() const {
    return value(K::adaptiveSegments);
}
bool SettingsLocalDatasource::getNetworkAwareQueueReorder() const {
    return value(K::networkAwareQueueReorder);
}
bool SettingsLocalDatasource::getQuietHoursEnabled() const {
    return value(K::quietHoursEnabled);
}

int SettingsLocalDatasource::quietHoursMinute(const QString& minutesKey, const QString& hourKey,
                                              int absentHour) const {
    qint64 minute = 0;
    if (const auto stored = storedInt(minutesKey))
        minute = *stored;
    else
        minute = std::clamp<qint64>(storedInt(hourKey).value_or(absentHour), 0, 23) * 60;
    return int(std::clamp<qint64>(minute, 0, 1439));
}

int SettingsLocalDatasource::getQuietHoursStart() const {
    return quietHoursMinute(K::quietHoursStart, K::quietHoursStartHour, 22);
}
int SettingsLocalDatasource::getQuietHoursEnd() const {
    return quietHoursMinute(K::quietHoursEnd, K::quietHoursEndHour, 7);
}
int SettingsLocalDatasource::getQuietHoursBandwidthKbps() const {
    return value(K::quietHoursBandwidthKbps);
}
PostDownloadAction SettingsLocalDatasource::getPostDownloadAction() const {
    return postDownloadActionFromString(readText(K::postDownloadAction, QString()));
}
QString SettingsLocalDatasource::getPostDownloadTargetFolder() const {
    return value(K::postDownloadTargetFolder);
}

QCoro::Task<bool> SettingsLocalDatasource::writeText(const QString& key, const QString& value) {
    return m_prefs->write(key, PreferenceValue(value));
}

QCoro::Task<bool> SettingsLocalDatasource::saveMinimizeToTray(bool v) {
    return store(K::minimizeToTray, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveDownloadPath(QString v) {
    return store(K::downloadPath, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveMaxConcurrentDownloads(int v) {
    return store(K::maxConcurrentDownloads, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveThemeMode(ThemeMode v) {
    return store(K::themeMode, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveAutoStartDownloads(bool v) {
    return store(K::autoStartDownloads, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveAutoClipboardDetection(bool v) {
    return store(K::autoClipboardDetection, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveUsePlatformSubfolders(bool v) {
    return store(K::usePlatformSubfolders, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveNotificationsEnabled(bool v) {
    return store(K::notificationsEnabled, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveDefaultDownloadFileType(DownloadFileType v) {
    return store(K::defaultDownloadFileType, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveDefaultDownloadQualityIntent(DownloadQualityIntent v) {
    return store(K::defaultDownloadQualityIntent, v);
}
QCoro::Task<bool>
SettingsLocalDatasource::saveDefaultDownloadQualityTarget(std::optional<PortableQualityTarget> v) {
    if (!v)
        return m_prefs->remove(K::defaultDownloadQualityTarget);
    return writeText(K::defaultDownloadQualityTarget, toQString(v->toJson().dump()));
}

QCoro::Task<bool> SettingsLocalDatasource::savePlatformPreference(VideoPlatform platform,
                                                                  PlatformQualityPreference preference) {
    // Rewrites the stored object member by member, so entries this version
    // cannot read stay as they are.
    Json stored = Json::object();
    const auto text = storedText(K::platformPreferences);
    if (text && !text->isEmpty()) {
        const Json parsed = parseJsonLenient(text->toUtf8());
        if (parsed.is_object())
            stored = parsed;
        else
            appLogger().warning(QStringLiteral("Replacing unreadable saved platform preferences"));
    }
    stored[toStdString(name(platform))] = preference.toJson();
    co_return co_await writeText(K::platformPreferences, toQString(stored.dump()));
}

QCoro::Task<bool> SettingsLocalDatasource::saveVideoCodecPreference(VideoCodecPreference v) {
    return store(K::videoCodecPreference, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveAudioCodecPreference(AudioCodecPreference v) {
    return store(K::audioCodecPreference, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveContainerFormatPreference(ContainerFormatPreference v) {
    return store(K::containerFormatPreference, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveFpsPreference(FpsPreference v) {
    return store(K::fpsPreference, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveMaxResolution(int v) {
    return store(K::maxResolution, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveSubtitlesEnabled(bool v) {
    return store(K::subtitlesEnabled, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveSubtitlesLanguages(QStringList v) {
    return store(K::subtitlesLanguages, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveSubtitlesFormat(QString v) {
    return store(K::subtitlesFormat, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveEmbedSubtitles(bool v) {
    return store(K::embedSubtitles, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveIncludeAutoSubs(bool v) {
    return store(K::includeAutoSubs, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveWriteThumbnail(bool v) {
    return store(K::writeThumbnail, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveEmbedThumbnail(bool v) {
    return store(K::embedThumbnail, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveEmbedMetadata(bool v) {
    return store(K::embedMetadata, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveEmbedChapters(bool v) {
    return store(K::embedChapters, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveSponsorBlockEnabled(bool v) {
    return store(K::sponsorBlockEnabled, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveSponsorBlockAction(QString v) {
    return store(K::sponsorBlockAction, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveSponsorBlockCategories(QStringList v) {
    return store(K::sponsorBlockCategories, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveForceRemux(bool v) {
    return store(K::forceRemux, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveTiktokRemoveWatermark(bool v) {
    return store(K::tiktokRemoveWatermark, v);
}

QStringList SettingsLocalDatasource::storedProxyUrls(const RefusalSafePreferences& prefs) {
    QStringList urls;
    if (const auto url = prefs.get(K::proxyUrl); url && std::holds_alternative<QString>(*url))
        urls.append(std::get<QString>(*url));
    if (const auto list = prefs.get(K::proxyList); list && std::holds_alternative<QString>(*list))
        urls += std::get<QString>(*list).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return urls;
}

QCoro::Task<bool> SettingsLocalDatasource::writeProxyText(QString key, QString storedText, QStringList urls) {
    // Held here: the write and its password bookkeeping finish together
    // even when the datasource goes away meanwhile.
    const std::shared_ptr<RefusalSafePreferences> prefs = m_prefs;
    const std::shared_ptr<ProxyCredentials> credentials = m_proxyCredentials;
    // The passwords are kept before the URLs lose them, so no accepted
    // write ever points at a password that was not stored.
    co_await credentials->remember(urls);
    const bool accepted = storedText.isEmpty() ? co_await prefs->remove(key)
                                               : co_await prefs->write(key, PreferenceValue(storedText));
    if (accepted)
        co_await credentials->keepOnly(storedProxyUrls(*prefs));
    co_return accepted;
}

QCoro::Task<bool> SettingsLocalDatasource::saveProxyUrl(std::optional<QString> value) {
    QStringList urls;
    if (!value || value->trimmed().isEmpty())
        co_return co_await writeProxyText(K::proxyUrl, QString(), urls);
    const auto normalized = normalizeProxyUrl(value);
    if (!normalized)
        co_return false;
    urls.append(*normalized);
    co_return co_await writeProxyText(K::proxyUrl, splitProxyPassword(*normalized).withoutPassword, urls);
}

QCoro::Task<bool> SettingsLocalDatasource::saveProxyList(QStringList value) {
    const auto entries = normalizeProxyList(value);
    if (!entries)
        co_return false;
    co_return co_await writeProxyText(K::proxyList, withoutPasswords(*entries).join(QLatin1Char('\n')),
                                      *entries);
}

QCoro::Task<bool> SettingsLocalDatasource::saveGeoBypass(bool v) {
    return store(K::geoBypass, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveGeoBypassCountry(std::optional<QString> v) {
    if (!v || v->isEmpty())
        return m_prefs->remove(K::geoBypassCountry);
    return writeText(K::geoBypassCountry, *v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveSocketTimeout(int v) {
    return store(K::socketTimeout, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveMaxRetries(int v) {
    return store(K::maxRetries, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveHttpChunkSizeMb(int v) {
    return store(K::httpChunkSizeMb, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveDownloadsViewMode(QString v) {
    return store(K::downloadsViewMode, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveBackgroundAudioEnabled(bool v) {
    return store(K::backgroundAudioEnabled, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveGlobalBandwidthLimit(int v) {
    return store(K::globalBandwidthLimit, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveWifiOnlyMode(bool v) {
    return store(K::wifiOnlyMode, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveAdaptiveSegments(bool v) {
    return store(K::adaptiveSegments, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveQuietHoursEnabled(bool v) {
    return store(K::quietHoursEnabled, v);
}
QCoro::Task<bool> SettingsLocalDatasource::saveQuietHoursStart(int v) {
    return store(K::quietHoursStart, std::clamp(v, 0, 1439));
}
QCoro::Task<bool> SettingsLocalDatasource::saveQuietHoursEnd(int v) {
    return store(K::quietHoursEnd, std::clamp(v, 0, 1439));
}
QCoro::Task<bool> SettingsLocalDatasource::saveQuietHoursBandwidthKbps(int v) {
    return store(K::quietHoursBandwidthKbps, v);
}
QCoro::Task<bool> SettingsLocalDatasource::savePostDownloadAction(PostDownloadAction v) {
    return store(K::postDownloadAction, v);
}

bool SettingsLocalDatasource::hasStoredSettings() const {
    for (const QString& key : K::all())
        if (m_prefs->containsKey(key))
            return true;
    return false;
}

QCoro::Task<bool> SettingsLocalDatasource::clearAll() {
    const std::shared_ptr<RefusalSafePreferences> prefs = m_prefs;
    const std::shared_ptr<ProxyCredentials> credentials = m_proxyCredentials;
    bool allRemoved = true;
    std::exception_ptr error;
    for (const QString& key : K::all()) {
        try {
            auto awaiting = prefs->remove(key);
            if (!co_await std::move(awaiting))
                allRemoved = false;
        } catch (...) {
            error = std::current_exception();
            break;
        }
    }
    co_await prefs->reload();
    if (error)
        std::rethrow_exception(error);
    co_await credentials->keepOnly(storedProxyUrls(*prefs));
    co_return allRemoved;
}

QCoro::Task<> SettingsLocalDatasource::reload() {
    const std::shared_ptr<RefusalSafePreferences> prefs = m_prefs;
    const std::shared_ptr<ProxyCredentials> credentials = m_proxyCredentials;
    co_await prefs->reload();
    try {
        co_await credentials->load();
        co_await moveClearPasswords(prefs, credentials);
    } catch (...) {
        appLogger().warning(QStringLiteral("Proxy passwords could not be read: ") +
                            errorText(std::current_exception()));
    }
}

QCoro::Task<> SettingsLocalDatasource::moveClearPasswords(std::shared_ptr<RefusalSafePreferences> prefs,
                                                         std::shared_ptr<ProxyCredentials> credentials) {
    const QStringList urls = storedProxyUrls(*prefs);
    if (withoutPasswords(urls) == urls)
        co_return;
    co_await credentials->remember(urls);
    if (const auto url = prefs->get(K::proxyUrl); url && std::holds_alternative<QString>(*url))
        co_await prefs->write(K::proxyUrl,
                              PreferenceValue(splitProxyPassword(std::get<QString>(*url)).withoutPassword));
    if (const auto list = prefs->get(K::proxyList); list && std::holds_alternative<QString>(*list)) {
        QStringList lines;
        for (const QString& line : std::get<QString>(*list).split(QLatin1Char('\n')))
            lines.append(splitProxyPassword(line).withoutPassword);
        co_await prefs->write(K::proxyList, PreferenceValue(lines.join(QLatin1Char('\n'))));
    }
    appLogger().info(QStringLiteral("Moved stored proxy passwords into the credential store"));
}

} // namespace korvel

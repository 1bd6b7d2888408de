#include "features/settings/data/settings_backup.h"

#include "core/storage/preferences/preference_store.h"
#include "features/settings/data/settings_keys.h"
#include "features/settings/domain/json_fields.h"
#include "features/settings/domain/proxy_url.h"

#include <QDir>
#include <QUrl>
#include <utility>

namespace korvel {

namespace {
enum class BackupType { text, boolean, integer, textList };

const std::vector<std::pair<QString, BackupType>>& allowList() {
    namespace K = SettingsKeys;
    using T = BackupType;
    static const std::vector<std::pair<QString, BackupType>> list{
        {K::downloadPath, T::text},
        {K::maxConcurrentDownloads, T::integer},
        {K::themeMode, T::text},
        {K::autoStartDownloads, T::boolean},
        {K::autoClipboardDetection, T::boolean},
        {K::usePlatformSubfolders, T::boolean},
        {K::notificationsEnabled, T::boolean},
        {K::preferredQuality, T::text},
        {K::defaultDownloadFileType, T::text},
        {K::defaultDownloadQualityIntent, T::text},
        {K::defaultDownloadQualityTarget, T::text},
        {K::platformPreferences, T::text},
        {K::downloadEngine, T::text},
        {K::enableApiFallback, T::boolean},
        {K::autoUpdateYtdlp, T::boolean},
        {K::ytdlpTimeout, T::integer},
        {K::showDownloadMethodBadge, T::boolean},
        {K::videoCodecPreference, T::text},
        {K::audioCodecPreference, T::text},
        {K::containerFormatPreference, T::text},
        {K::fpsPreference, T::text},
        {K::maxResolution, T::integer},
        {K::subtitlesEnabled, T::boolean},
        {K::subtitlesLanguages, T::textList},
        {K::subtitlesFormat, T::text},
        {K::embedSubtitles, T::boolean},
        {K::includeAutoSubs, T::boolean},
        {K::writeThumbnail, T::boolean},
        {K::embedThumbnail, T::boolean},
        {K::embedMetadata, T::boolean},
        {K::embedChapters, T::boolean},
        {K::sponsorBlockEnabled, T::boolean},
        {K::sponsorBlockAction, T::text},
        {K::sponsorBlockCategories, T::textList},
        {K::forceRemux, T::boolean},
        {K::tiktokRemoveWatermark, T::boolean},
        {K::socketTimeout, T::integer},
        {K::maxRetries, T::integer},
        {K::httpChunkSizeMb, T::integer},
        {K::filenameTemplate, T::text},
        {K::downloadsViewMode, T::text},
        {K::proxyUrl, T::text},
        {K::proxyList, T::text},
        {K::geoBypass, T::boolean},
        {K::geoBypassCountry, T::text},
        {K::archiveEnabled, T::boolean},
        {K::autoRetryEnabled, T::boolean},
        {K::dateAfter, T::text},
        {K::dateBefore, T::text},
        {K::minDuration, T::integer},
        {K::maxDuration, T::integer},
        {K::formatPresets, T::text},
        {K::activePresetId, T::text},
    };
    return list;
}

std::optional<BackupType> typeOf(const QString& key) {
    for (const auto& [name, type] : allowList())
        if (name == key)
            return type;
    return std::nullopt;
}

bool isProxyKey(const QString& key) {
    return key == SettingsKeys::proxyUrl || key == SettingsKeys::proxyList;
}

// The value to write when the JSON type matches the accepted type.
std::optional<PreferenceValue> matching(BackupType type, const Json& value) {
    const std::optional<PreferenceValue> read = preferenceFromJson(value);
    if (!read)
        return std::nullopt;
    const bool matches = (type == BackupType::text && std::holds_alternative<QString>(*read)) ||
                         (type == BackupType::boolean && std::holds_alternative<bool>(*read)) ||
                         (type == BackupType::integer && std::holds_alternative<qint64>(*read)) ||
                         (type == BackupType::textList && std::holds_alternative<QStringList>(*read));
    return matches ? read : std::nullopt;
}
} // namespace

bool SettingsBackup::isPortable(const QString& key) {
    return typeOf(key).has_value();
}

QString SettingsBackup::stripCredentials(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        const QUrl url(line.trimmed());
        if (url.isValid() && !url.scheme().isEmpty() && !url.userInfo().isEmpty())
            line = withoutProxyUserInfo(line.trimmed());
    }
    return lines.join(QLatin1Char('\n'));
}

Json SettingsBackup::exportSettings(const PreferenceStore& store) {
    Json result = Json::object();
    for (const QString& key : store.getKeys()) {
        if (!isPortable(key))
            continue;
        OptionalPreference value = store.get(key);
        if (!value)
            continue;
        if (isProxyKey(key))
            if (const auto* text = std::get_if<QString>(&*value))
                value = PreferenceValue(stripCredentials(*text));
        result[toStdString(key)] = preferenceToJson(*value);
    }
    return result;
}

bool SettingsBackup::downloadFolderUsableHere(const QString& path, const QStringList& allowedRoots) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || path == QLatin1String("~/Downloads"))
        return true;
    if (!QDir::isAbsolutePath(trimmed))
        return false;
    // A backup comes from elsewhere: it may choose a folder in the user's
    // own space, never one anywhere on the machine.
    const QString clean = QDir::cleanPath(trimmed);
    const QStringList roots = allowedRoots.isEmpty() ? QStringList{QDir::homePath()} : allowedRoots;
    bool inside = false;
    for (const QString& root : roots) {
        const QString cleanRoot = QDir::cleanPath(root);
        if (clean == cleanRoot || clean.startsWith(cleanRoot + QLatin1Char('/')))
            inside = true;
    }
    if (!inside)
        return false;
    if (!QDir().mkpath(clean))
        return false;
    // A link inside the root may still lead out of it.
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    for (const QString& root : roots) {
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        if (!canonicalRoot.isEmpty() &&
            (canonical == canonicalRoot || canonical.startsWith(canonicalRoot + QLatin1Char('/'))))
            return true;
    }
    return false;
}

QCoro::Task<SettingsRestoreResult> SettingsBackup::restore(PreferenceStore& store, Json settings,
                                                           QStringList allowedRoots) {
    SettingsRestoreResult result;
    if (!settings.is_object())
        co_return result;
    for (const auto& [name, value] : settings.items()) {
        const QString key = toQString(name);
        const auto type = typeOf(key);
        if (!type)
            continue;
        if (key == SettingsKeys::downloadPath && value.is_string() &&
            !downloadFolderUsableHere(toQString(value.get<std::string>()), allowedRoots)) {
            result.downloadPathSkipped = true;
            continue;
        }
        auto accepted = matching(*type, value);
        if (!accepted)
            continue;
        if (isProxyKey(key))
            accepted = PreferenceValue(stripCredentials(std::get<QString>(*accepted)));
        if (co_await store.set(key, *accepted))
            ++result.written;
    }
    co_return result;
}

QByteArray SettingsBackup::buildFile(const QString& appName, const QString& version,
                                     const QDateTime& exportedAt, const Json& settings) {
    Json file = Json::object();
    file["app"] = toStdString(appName);
    file["version"] = toStdString(version);
    QString stamp = exportedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    file["exportedAt"] = toStdString(stamp);
    file["settings"] = settings;
    return QByteArray::fromStdString(file.dump(2));
}

std::optional<Json> SettingsBackup::readFile(const QByteArray& bytes) {
    const Json json = parseJsonLenient(bytes);
    if (!json.is_object() || !json.contains("app") || !json.contains("settings"))
        return std::nullopt;
    return json["settings"];
}

QString SettingsBackup::suggestedFileName(const QString& brandId) {
    return brandId.toLower() + QStringLiteral("_settings_backup.json");
}

} // namespace korvel

#include "features/settings/data/settings_backup.h"

#include "core/logging/app_logger.h"
#include "core/storage/preferences/preference_store.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/domain/stored_json.h"
#include "features/settings/domain/proxy_url.h"

#include <QDir>
#include <QUrl>
#include <utility>

namespace korvel {

using namespace JsonFields;

namespace {
// The typed allow-list: the portable settings of the key list and the two
// preset keys, which travel as text.
std::optional<SettingStorage> typeOf(const QString& key) {
    if (key == Settings::formatPresets || key == Settings::activePresetId)
        return SettingStorage::text;
    for (const SettingRow& row : Settings::keyList())
        if (row.portable && row.key == key)
            return row.storage;
    return std::nullopt;
}

bool isProxyKey(const QString& key) {
    return key == Settings::proxyUrl || key == Settings::proxyList;
}

// The value to write when the JSON type matches the accepted type.
std::optional<PreferenceValue> matching(SettingStorage type, const Json& value) {
    const std::optional<PreferenceValue> read = preferenceFromJson(value);
    if (!read)
        return std::nullopt;
    const bool matches = (type == SettingStorage::text && std::holds_alternative<QString>(*read)) ||
                         (type == SettingStorage::boolean && std::holds_alternative<bool>(*read)) ||
                         (type == SettingStorage::integer && std::holds_alternative<qint64>(*read)) ||
                         (type == SettingStorage::textList && std::holds_alternative<QStringList>(*read));
    return matches ? read : std::nullopt;
}

// The presets' text with every save location that is not usable here taken
// out; none when the text is not a list of presets.
std::optional<QString> presetsWithUsableFolders(const QString& text, const QStringList& allowedRoots,
                                                QStringList& refused) {
    Json presets = parseJsonLenient(text.toUtf8());
    if (!presets.is_array())
        return std::nullopt;
    bool dropped = false;
    for (Json& preset : presets) {
        if (!preset.is_object())
            return std::nullopt;
        const auto location = preset.find("saveLocation");
        if (location == preset.end() || location->is_null())
            continue;
        if (!location->is_string() ||
            !SettingsBackup::downloadFolderUsableHere(toQString(location->get<std::string>()), allowedRoots)) {
            refused << (location->is_string() ? toQString(location->get<std::string>()) : toQString(location->dump()));
            *location = nullptr;
            dropped = true;
        }
    }
    return dropped ? toQString(presets.dump()) : text;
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
        if (key == Settings::downloadPath && value.is_string() &&
            !downloadFolderUsableHere(toQString(value.get<std::string>()), allowedRoots)) {
            result.downloadPathSkipped = true;
            result.refusedFolders << toQString(value.get<std::string>());
            continue;
        }
        auto accepted = matching(*type, value);
        if (!accepted)
            continue;
        if (isProxyKey(key))
            accepted = PreferenceValue(stripCredentials(std::get<QString>(*accepted)));
        if (key == Settings::formatPresets) {
            const auto presets =
                presetsWithUsableFolders(std::get<QString>(*accepted), allowedRoots, result.refusedFolders);
            if (!presets) {
                appLogger().warning(QStringLiteral("Settings backup: the format presets could not be read; kept the current ones"));
                continue;
            }
            accepted = PreferenceValue(*presets);
        }
        auto awaiting = store.set(key, *accepted);
        if (co_await std::move(awaiting))
            ++result.written;
    }
    if (!result.refusedFolders.isEmpty())
        appLogger().warning(QStringLiteral("Settings backup: folders outside this user's space were not taken: ") +
                            result.refusedFolders.join(QStringLiteral(", ")));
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

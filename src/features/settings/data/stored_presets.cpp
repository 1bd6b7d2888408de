#include "features/settings/data/stored_presets.h"

#include "core/logging/app_logger.h"
#include "core/storage/preferences/preference_store.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/domain/builtin_presets.h"
#include "features/settings/domain/stored_json.h"

#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

namespace korvel {

using namespace JsonFields;

namespace {
std::optional<QString> storedListText(const PreferenceStore& store) {
    try {
        return store.getString(Settings::formatPresets);
    } catch (const PreferenceTypeException&) {
        return QString();
    }
}

QString legacyValueText(const Json& value) {
    if (value.is_string())
        return toQString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (number == std::floor(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number)) + QStringLiteral(".0");
        return QString::number(number, 'g', 17);
    }
    return toQString(value.dump());
}

} // namespace

BuiltinPresetsSeeder::BuiltinPresetsSeeder(std::shared_ptr<PreferenceStore> store)
    : m_store(std::move(store)) {}

std::optional<QList<Json>> storedPresetRecords(const PreferenceStore& store) {
    const auto text = storedListText(store);
    QList<Json> records;
    if (!text || text->isEmpty())
        return records;
    const Json json = parseJsonLenient(text->toUtf8());
    if (!json.is_array())
        return std::nullopt;
    for (const Json& element : json)
        if (element.is_object())
            records.append(element);
    return records;
}

QCoro::Task<int> BuiltinPresetsSeeder::ensureSeeded() {
    const QList<Json> existing = storedPresetRecords(*m_store).value_or(QList<Json>());
    QSet<QString> ids;
    for (const Json& record : existing)
        if (record.contains("id") && record["id"].is_string())
            ids.insert(jsonString(record["id"]));
    Json list = Json::array();
    for (const Json& record : existing)
        list.push_back(record);
    int added = 0;
    for (const FormatPresetExtended& builtin : canonicalBuiltinPresets()) {
        if (ids.contains(builtin.id))
            continue;
        list.push_back(builtin.toJson());
        ++added;
    }
    if (added == 0)
        co_return 0;
    const QString text = toQString(list.dump());
    auto write = m_store->setString(Settings::formatPresets, text);
    const bool stored = co_await std::move(write);
    if (!stored)
        throw std::runtime_error("The preference store refused the preset list");
    co_return added;
}

QString legacyPresetId(const Json& record) {
    QStringList parts;
    for (const char* key :
         {"name", "maxResolution", "videoCodec", "audioCodec", "containerFormat", "fpsPreference"})
        parts.append(legacyValueText(JsonLenient::memberOrNull(record, key)));
    QString id = parts.join(QLatin1Char('_')).toLower();
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression underscores(QStringLiteral("_+"));
    id.replace(other, QStringLiteral("_"));
    id.replace(underscores, QStringLiteral("_"));
    if (id.startsWith(QLatin1Char('_')))
        id.remove(0, 1);
    if (id.endsWith(QLatin1Char('_')))
        id.chop(1);
    if (id.isEmpty())
        return QStringLiteral("legacy_preset");
    return QStringLiteral("legacy_") + id.left(80);
}

FormatPresetExtended presetFromPrefsRecord(const Json& record) {
    if (record.contains("schemaVersion") && !record["schemaVersion"].is_null())
        return FormatPresetExtended::fromJson(record);
    FormatPresetExtended p;
    p.id = legacyPresetId(record);
    p.name = optionalText(record, "name").value_or(QStringLiteral("Untitled"));
    p.maxResolution = int(optionalNumber(record, "maxResolution").value_or(0));
    p.videoCodec = optionalText(record, "videoCodec").value_or(QStringLiteral("auto"));
    p.audioCodec = optionalText(record, "audioCodec").value_or(QStringLiteral("auto"));
    p.fpsPreference = optionalText(record, "fpsPreference").value_or(QStringLiteral("auto"));
    p.containerFormat = optionalText(record, "containerFormat").value_or(QStringLiteral("mp4"));
    p.audioOnly = isAudioContainer(p.containerFormat);
    if (record.contains("createdAt") && !record["createdAt"].is_null() && !record["createdAt"].is_string())
        throw std::invalid_argument("\"createdAt\" is not a text");
    p.createdAt = parseDateTime(record.value("createdAt", Json())).value_or(QDateTime::currentDateTime());
    return p;
}

QList<FormatPresetExtended> readAvailablePresets(const PreferenceStore& store) {
    const auto records = storedPresetRecords(store);
    if (!records) {
        appLogger().error(QStringLiteral(
            "availableExtendedPresetsProvider: parse failed, falling back to canonical built-ins"));
        return canonicalBuiltinPresets();
    }
    QList<FormatPresetExtended> presets;
    for (const Json& record : *records) {
        try {
            presets.append(presetFromPrefsRecord(record));
        } catch (const std::exception& error) {
            appLogger().error(
                QStringLiteral("availableExtendedPresetsProvider: skipped an unreadable preset: ") +
                QString::fromUtf8(error.what()));
        }
    }
    return presets.isEmpty() ? canonicalBuiltinPresets() : presets;
}

FormatPreset FormatPreset::fromJson(const Json& json) {
    const auto need = [&](const char* key) { return requiredText(json, key); };
    FormatPreset p;
    p.name = need("name");
    const auto height = optionalInteger(json, "maxResolution");
    if (!height)
        throw std::invalid_argument("\"maxResolution\" is missing");
    p.maxResolution = int(*height);
    p.videoCodec = need("videoCodec");
    p.audioCodec = need("audioCodec");
    p.containerFormat = need("containerFormat");
    p.fpsPreference = need("fpsPreference");
    const auto created = parseDateTime(json.value("createdAt", Json()));
    if (!created)
        throw std::invalid_argument("\"createdAt\" is not a date-time");
    p.createdAt = *created;
    return p;
}

Json FormatPreset::toJson() const {
    Json json = Json::object();
    json["name"] = toStdString(name);
    json["maxResolution"] = maxResolution;
    json["videoCodec"] = toStdString(videoCodec);
    json["audioCodec"] = toStdString(audioCodec);
    json["containerFormat"] = toStdString(containerFormat);
    json["fpsPreference"] = toStdString(fpsPreference);
    json["createdAt"] = toStdString(formatDateTime(createdAt));
    return json;
}

QList<FormatPreset> readFormatPresets(const PreferenceStore& store) {
    QList<FormatPreset> presets;
    for (const Json& record : storedPresetRecords(store).value_or(QList<Json>())) {
        try {
            presets.append(FormatPreset::fromJson(record));
        } catch (const std::exception&) {
            // Records of the current form do not read as older ones.
        }
    }
    return presets;
}

} // namespace korvel

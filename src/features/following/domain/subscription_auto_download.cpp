/*
 * Stores, restores and checks what a source needs to download by itself, and decides whether an
 * upload is recent enough. The same validate() guards both ways in: tryParse refuses stored text
 * that fails it, and the policy's validate ends in it once the timestamp and window have passed. A
 * returned code means a problem, an empty optional means valid.
 */
#include "features/following/domain/subscription_auto_download.h"

#include "core/utils/json_fields.h"

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// Relative paths and shell forms such as "~/Videos" are refused, as nothing here expands them.
bool isAbsoluteFolder(const QString& path)
{
    return path.startsWith(QLatin1Char('/'));
}

// A date without a time reads as midnight, so an upload published at exactly 00:00 UTC is treated
// as date-only too.
bool hasNoTimeOfDay(const QDateTime& utc)
{
    return utc.time() == QTime(0, 0);
}

} // namespace

std::optional<SubscriptionAutoDownloadConfig> SubscriptionAutoDownloadConfig::tryParse(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const Json json = parseJsonLenient(text->toUtf8());
    if (!json.is_object())
        return std::nullopt;
    // An absent text reads as empty; a present one, null included, must be a text.
    constexpr JsonNull null = JsonNull::wrongType;
    try {
        // The pointer looks into the local json, so the preset is copied into the configuration
        // before that goes out of scope.
        const Json* preset = JsonFields::optionalObject(json, "preset", null);
        if (JsonFields::requiredInteger(json, "schemaVersion") != 1 || !preset)
            return std::nullopt;
        const QString presetId = JsonFields::optionalText(json, "presetId", null).value_or(QString());
        const QString destination = JsonFields::optionalText(json, "destinationPath", null).value_or(QString());
        SubscriptionAutoDownloadConfig config{presetId, *preset, destination,
                                              JsonFields::optionalText(json, "collectionId", null)};
        // A code back from validate() means the text was readable but unusable, which callers see
        // as no configuration.
        if (config.validate())
            return std::nullopt;
        return config;
    } catch (const JsonFieldTypeError&) {
        return std::nullopt;
    }
}

QString SubscriptionAutoDownloadConfig::toJsonString() const
{
    Json json = Json::object();
    json["schemaVersion"] = 1;
    json["presetId"] = toStdString(presetId);
    // A preset that is no object is written as {}, which tryParse later refuses as missing_preset.
    json["preset"] = preset.is_object() ? preset : Json::object();
    json["destinationPath"] = toStdString(destinationPath);
    // Left out rather than written as null, because tryParse takes a null collectionId for a wrong
    // type and would drop the whole configuration.
    if (collectionId)
        json["collectionId"] = toStdString(*collectionId);
    return toQString(json.dump());
}

std::optional<QString> SubscriptionAutoDownloadConfig::validate() const
{
    if (presetId.trimmed().isEmpty() || !preset.is_object() || preset.empty())
        return u"missing_preset"_s;
    // Only the exact string "block" is refused; an absent or non-string value passes.
    const auto fallback = preset.find("fallbackBehavior");
    if (fallback != preset.end() && fallback->is_string() && fallback->get<std::string>() == "block")
        return u"interactive_preset_fallback"_s;
    const QString destination = destinationPath.trimmed();
    if (!destination.isEmpty() && isAbsoluteFolder(destination))
        return std::nullopt;
    return u"invalid_destination"_s;
}

namespace SubscriptionAutoDownloadPolicy {

std::optional<QString> validate(const std::optional<SubscriptionAutoDownloadConfig>& config,
                                const std::optional<QDateTime>& enabledAt, int lookbackHours)
{
    // The first problem found is the one reported, so a source lacking both timestamp and
    // configuration yields missing_enable_timestamp.
    if (!enabledAt)
        return u"missing_enable_timestamp"_s;
    // Both bounds are allowed: 1 and 720 pass, 0 and 721 do not.
    if (lookbackHours < kMinLookbackHours || lookbackHours > kMaxLookbackHours)
        return u"invalid_lookback"_s;
    if (!config)
        return u"missing_config"_s;
    return config->validate();
}

// Converts before cutting the time: Tuesday 23:30 at UTC-2 is Wednesday 01:30 UTC and gives
// Wednesday 00:00 UTC.
QDateTime lookbackDayFloor(const QDateTime& time)
{
    return QDateTime(time.toUTC().date(), QTime(0, 0), Qt::UTC);
}

bool publishedWithinLookback(std::chrono::hours lookback, const QDateTime& now, const QDateTime& publishedAt)
{
    const QDateTime published = publishedAt.toUTC();
    const QDateTime current = now.toUTC();
    // An upload dated in the future, such as a scheduled one, is outside the window however long
    // that is.
    if (published > current)
        return false;
    QDateTime floor = current.addSecs(-std::chrono::duration_cast<std::chrono::seconds>(lookback).count());
    // With 24 hours at Wednesday 15:00 the floor is Tuesday 15:00. An upload dated just Tuesday
    // reads as Tuesday 00:00 and would miss it, so the floor drops to Tuesday 00:00.
    if (hasNoTimeOfDay(published))
        floor = lookbackDayFloor(floor);
    return published >= floor;
}

} // namespace SubscriptionAutoDownloadPolicy

} // namespace korvel

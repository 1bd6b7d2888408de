#include "core/services/session/session_record.h"

#include "core/utils/json.h"

#include <array>
#include <stdexcept>

namespace korvel {
namespace {

struct ActivityWire {
    SessionActivity activity;
    const char* wire;
};

constexpr std::array<ActivityWire, 5> kActivities{{
    {SessionActivity::idle, "idle"},
    {SessionActivity::downloading, "downloading"},
    {SessionActivity::postProcessing, "post_processing"},
    {SessionActivity::converting, "converting"},
    {SessionActivity::playing, "playing"},
}};

std::string isoText(Instant instant)
{
    return toUtcDateTime(instant).toString(Qt::ISODateWithMs).toStdString();
}

std::optional<Instant> parseInstant(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(QString::fromStdString(it->get<std::string>()), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return fromDateTime(parsed.toUTC());
}

// Any JSON value as text, the empty text when missing.
QString textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// A text member, none when missing or null; anything else fails the read.
std::optional<QString> strictText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::invalid_argument(std::string("session record: \"") + key + "\" is not text");
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

QString toWire(SessionActivity activity)
{
    for (const auto& row : kActivities) {
        if (row.activity == activity)
            return QString::fromLatin1(row.wire);
    }
    return QStringLiteral("idle");
}

SessionActivity sessionActivityFromWire(const QString& text)
{
    for (const auto& row : kActivities) {
        if (text == QLatin1String(row.wire))
            return row.activity;
    }
    return SessionActivity::idle;
}

nlohmann::ordered_json SessionRecord::toJson() const
{
    Json json = Json::object();
    json["state"] = state.toStdString();
    json["pid"] = pid;
    json["version"] = version.toStdString();
    json["build"] = build.toStdString();
    json["started_at"] = isoText(startedAt);
    json["activity"] = toWire(activity).toStdString();
    if (updatedAt)
        json["updated_at"] = isoText(*updatedAt);
    if (reason)
        json["reason"] = reason->toStdString();
    if (endedAt)
        json["ended_at"] = isoText(*endedAt);
    if (bootAt)
        json["boot_at"] = isoText(*bootAt);
    return json;
}

std::optional<SessionRecord> SessionRecord::fromJson(const nlohmann::ordered_json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto startedAt = parseInstant(value, "started_at");
    const auto state = value.find("state");
    const auto pid = value.find("pid");
    if (!startedAt || state == value.end() || !state->is_string() || pid == value.end() || !pid->is_number())
        return std::nullopt;
    SessionRecord record;
    record.state = QString::fromStdString(state->get<std::string>());
    record.pid = pid->is_number_float() ? static_cast<qint64>(pid->get<double>()) : pid->get<qint64>();
    record.version = textOf(value, "version");
    record.build = textOf(value, "build");
    record.startedAt = *startedAt;
    record.activity = sessionActivityFromWire(strictText(value, "activity").value_or(QString()));
    record.reason = strictText(value, "reason");
    record.updatedAt = parseInstant(value, "updated_at");
    record.endedAt = parseInstant(value, "ended_at");
    record.bootAt = parseInstant(value, "boot_at");
    return record;
}

} // namespace korvel

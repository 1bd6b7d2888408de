/*
 * Converts the record of a run to JSON and back. Writing leaves out the optional fields that are
 * not set, and reading takes a missing one as not set, so both directions agree. Reading insists
 * on the start, the state and the process id and is lenient about the rest.
 */
#include "core/services/session/session_record.h"

#include "core/utils/json_fields.h"

#include <array>
#include <stdexcept>

namespace korvel {
namespace {

struct ActivityWire {
    SessionActivity activity;
    const char* wire;
};

// Both directions search this one table, so an activity needs a single row here. One without a row
// would be written as "idle" and read back as such.
constexpr std::array<ActivityWire, 5> kActivities{{
    {SessionActivity::idle, "idle"},
    {SessionActivity::downloading, "downloading"},
    {SessionActivity::postProcessing, "post_processing"},
    {SessionActivity::converting, "converting"},
    {SessionActivity::playing, "playing"},
}};

std::string isoText(Instant instant)
{
    // Written in UTC with milliseconds; anything finer is dropped.
    return toUtcDateTime(instant).toString(Qt::ISODateWithMs).toStdString();
}

std::optional<Instant> parseInstant(const std::optional<QString>& text) {
    // A missing text becomes an invalid date, so the one check below covers both missing and
    // malformed input.
    const QDateTime parsed = text ? QDateTime::fromString(*text, Qt::ISODateWithMs) : QDateTime();
    if (!parsed.isValid())
        return std::nullopt;
    return fromDateTime(parsed.toUTC());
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
    // Left out when not set, rather than written as null.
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
    const auto startedAt = parseInstant(JsonLenient::optionalText(value, "started_at"));
    const auto state = value.find("state");
    const auto pid = value.find("pid");
    // The start and the process id identify a run in sameRunAs(), and the state decides whether it
    // counts as running, so a record lacking one of them is refused.
    if (!startedAt || state == value.end() || !state->is_string() || pid == value.end() || !pid->is_number())
        return std::nullopt;
    SessionRecord record;
    record.state = QString::fromStdString(state->get<std::string>());
    // A process id stored as 4312.0 is accepted too and read as 4312.
    record.pid = pid->is_number_float() ? static_cast<qint64>(pid->get<double>()) : pid->get<qint64>();
    record.version = JsonLenient::anyAsText(value, "version");
    record.build = JsonLenient::anyAsText(value, "build");
    record.startedAt = *startedAt;
    record.activity =
        sessionActivityFromWire(JsonFields::optionalText(value, "activity").value_or(QString()));
    record.reason = JsonFields::optionalText(value, "reason");
    record.updatedAt = parseInstant(JsonLenient::optionalText(value, "updated_at"));
    record.endedAt = parseInstant(JsonLenient::optionalText(value, "ended_at"));
    record.bootAt = parseInstant(JsonLenient::optionalText(value, "boot_at"));
    return record;
}

} // namespace korvel

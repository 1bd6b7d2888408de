#include "features/support/domain/support_local_records.h"

#include "core/utils/json_fields.h"

#include <QDateTime>
#include <array>

namespace korvel {

namespace {

Json instantJson(Instant at) {
    return toStdString(toUtcDateTime(at).toString(Qt::ISODateWithMs));
}

// A member holding a time: none when absent, null or not a time; a member
// of another JSON type throws.
std::optional<Instant> instantAt(const Json& json, const char* key) {
    const std::optional<QString> text = JsonFields::optionalText(json, key);
    const QDateTime parsed = text ? QDateTime::fromString(*text, Qt::ISODateWithMs) : QDateTime();
    return parsed.isValid() ? std::optional(fromDateTime(parsed.toUTC())) : std::nullopt;
}

void putText(Json& object, const char* key, const std::optional<QString>& text) {
    if (text)
        object[key] = toStdString(*text);
}

void putInstant(Json& object, const char* key, const std::optional<Instant>& at) {
    if (at)
        object[key] = instantJson(*at);
}

QString textForm(const Json& value) {
    return value.is_string() ? jsonString(value) : toQString(value.dump());
}

constexpr std::array<std::pair<LocalLineKind, const char*>, 14> kLineKindNames{{
    {LocalLineKind::askedToBeTold, "askedToBeTold"},
    {LocalLineKind::engineUpdated, "engineUpdated"},
    {LocalLineKind::retryOutcome, "retryOutcome"},
    {LocalLineKind::stuckApology, "stuckApology"},
    {LocalLineKind::fixFailedHere, "fixFailedHere"},
    {LocalLineKind::flagExpired, "flagExpired"},
    {LocalLineKind::correctionSeen, "correctionSeen"},
    {LocalLineKind::fixReady, "fixReady"},
    {LocalLineKind::pythonTooOld, "pythonTooOld"},
    {LocalLineKind::crashSeen, "crashSeen"},
    {LocalLineKind::downloadsInterrupted, "downloadsInterrupted"},
    {LocalLineKind::crashFixOffered, "crashFixOffered"},
    {LocalLineKind::crashFixHeld, "crashFixHeld"},
    {LocalLineKind::crashAgain, "crashAgain"},
}};

} // namespace

QString toString(LocalLineKind kind) {
    for (const auto& [value, name] : kLineKindNames) {
        if (value == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<LocalLineKind> localLineKindFromString(const QString& name) {
    for (const auto& [value, known] : kLineKindNames) {
        if (name == QLatin1String(known))
            return value;
    }
    return std::nullopt;
}

Json FailureFacts::toJson() const {
    Json json{{"id", toStdString(id)}, {"site", toStdString(site)}, {"code", toStdString(code)}};
    putText(json, "phase", phase);
    json["at"] = instantJson(at);
    putText(json, "engine", engine);
    json["proxy"] = proxy;
    json["reported"] = reported;
    return json;
}

std::optional<FailureFacts> FailureFacts::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    FailureFacts facts;
    const std::optional<QString> id = JsonFields::optionalText(json, "id");
    const std::optional<Instant> at = instantAt(json, "at");
    facts.site = JsonFields::textOr(json, "site");
    facts.code = JsonFields::textOr(json, "code");
    facts.phase = JsonFields::optionalText(json, "phase");
    facts.engine = JsonFields::optionalText(json, "engine");
    facts.proxy = JsonFields::optionalBool(json, "proxy").value_or(false);
    facts.reported = JsonFields::optionalBool(json, "reported").value_or(false);
    if (!id || !at)
        return std::nullopt;
    facts.id = *id;
    facts.at = *at;
    return facts;
}

TellMeFlag TellMeFlag::copyWith(const Changes& changes) const {
    TellMeFlag next = *this;
    if (changes.incidentId)
        next.incidentId = changes.incidentId;
    if (changes.expiredAt)
        next.expiredAt = changes.expiredAt;
    if (changes.clearNotified) {
        next.notifiedAt.reset();
        next.failedHereAt.reset();
        return next;
    }
    if (changes.notifiedAt)
        next.notifiedAt = changes.notifiedAt;
    if (changes.failedHereAt)
        next.failedHereAt = changes.failedHereAt;
    return next;
}

Json TellMeFlag::toJson() const {
    Json json{{"site", toStdString(site)}, {"code", toStdString(code)}, {"at", instantJson(at)}};
    putText(json, "incident", incidentId);
    putInstant(json, "notified", notifiedAt);
    putInstant(json, "expired", expiredAt);
    putInstant(json, "failedHere", failedHereAt);
    return json;
}

std::optional<TellMeFlag> TellMeFlag::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    const std::optional<Instant> at = instantAt(json, "at");
    TellMeFlag flag{JsonFields::textOr(json, "site"),
                    JsonFields::textOr(json, "code"),
                    {},
                    JsonFields::optionalText(json, "incident"),
                    instantAt(json, "notified"),
                    instantAt(json, "expired"),
                    instantAt(json, "failedHere")};
    if (!at)
        return std::nullopt;
    flag.at = *at;
    return flag;
}

Json LocalLine::toJson() const {
    Json json{{"id", toStdString(id)}, {"kind", toStdString(toString(kind))}, {"at", instantJson(at)}};
    if (!args.isEmpty()) {
        Json values = Json::object();
        for (auto it = args.begin(); it != args.end(); ++it)
            values[toStdString(it.key())] = toStdString(it.value());
        json["args"] = std::move(values);
    }
    return json;
}

std::optional<LocalLine> LocalLine::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    LocalLine line;
    line.id = JsonFields::textOr(json, "id");
    const std::optional<Instant> at = instantAt(json, "at");
    const std::optional<QString> kindName = JsonFields::optionalText(json, "kind");
    if (const Json* args = JsonFields::optionalObject(json, "args")) {
        for (auto it = args->begin(); it != args->end(); ++it)
            line.args.insert(toQString(it.key()), textForm(*it));
    }
    const std::optional<LocalLineKind> kind = kindName ? localLineKindFromString(*kindName) : std::nullopt;
    if (!at || !kind)
        return std::nullopt;
    line.at = *at;
    line.kind = *kind;
    return line;
}

Json IncidentSeen::toJson() const {
    return {{"id", toStdString(id)},         {"rev", rev},          {"cause", toStdString(cause)},
            {"advice", toStdString(advice)}, {"signIn", signIn},     {"at", instantJson(at)}};
}

std::optional<IncidentSeen> IncidentSeen::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    const std::optional<Instant> at = instantAt(json, "at");
    IncidentSeen seen{JsonFields::textOr(json, "id"),
                      JsonFields::optionalWholeNumber(json, "rev").value_or(0),
                      JsonFields::textOr(json, "cause"),
                      JsonFields::textOr(json, "advice"),
                      JsonFields::optionalBool(json, "signIn").value_or(false),
                      {}};
    if (!at)
        return std::nullopt;
    seen.at = *at;
    return seen;
}

} // namespace korvel

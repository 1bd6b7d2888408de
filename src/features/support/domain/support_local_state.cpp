#include "features/support/domain/support_local_state.h"

#include "core/utils/json_fields.h"

#include <QDateTime>
#include <algorithm>

namespace korvel {

namespace {

Json instantJson(Instant at)
{
    return toStdString(toUtcDateTime(at).toString(Qt::ISODateWithMs));
}

void putOptionalInstant(Json& object, const char* key, const std::optional<Instant>& at)
{
    if (at)
        object[key] = instantJson(*at);
}

void putOptionalText(Json& object, const char* key, const std::optional<QString>& text)
{
    if (text)
        object[key] = toStdString(*text);
}

std::optional<Instant> utcInstant(const std::optional<QString>& text) {
    const QDateTime parsed = text ? QDateTime::fromString(*text, Qt::ISODateWithMs) : QDateTime();
    return parsed.isValid() ? std::optional(fromDateTime(parsed.toUTC())) : std::nullopt;
}

Json lineJson(const LocalLine& line)
{
    Json args = Json::object();
    for (auto it = line.args.begin(); it != line.args.end(); ++it)
        args[toStdString(it.key())] = toStdString(it.value());
    return {{"id", toStdString(line.id)}, {"kind", toStdString(line.kind)}, {"at", instantJson(line.at)}, {"args", args}};
}

std::optional<LocalLine> lineOf(const Json& json)
{
    const std::optional<Instant> at = utcInstant(JsonLenient::optionalText(json, "at"));
    const QString id = JsonLenient::textOr(json, "id");
    if (!at || id.isEmpty())
        return std::nullopt;
    LocalLine line{id, JsonLenient::textOr(json, "kind"), *at, {}};
    if (const Json* args = JsonLenient::optionalObject(json, "args")) {
        for (auto it = args->begin(); it != args->end(); ++it) {
            if (it->is_string())
                line.args.insert(toQString(it.key()), jsonString(*it));
        }
    }
    return line;
}

Json factsJson(const FailureFacts& facts)
{
    Json json{{"id", toStdString(facts.id)}, {"site", toStdString(facts.site)}, {"code", toStdString(facts.code)},
              {"at", instantJson(facts.at)}, {"proxy", facts.proxy}, {"reported", facts.reported}};
    putOptionalText(json, "phase", facts.phase);
    putOptionalText(json, "engine", facts.engine);
    return json;
}

std::optional<FailureFacts> factsOf(const QString& id, const Json& json)
{
    const std::optional<Instant> at = utcInstant(JsonLenient::optionalText(json, "at"));
    if (!at)
        return std::nullopt;
    return FailureFacts{id,
                        JsonLenient::textOr(json, "site"),
                        JsonLenient::textOr(json, "code"),
                        JsonLenient::optionalText(json, "phase"),
                        *at,
                        JsonLenient::optionalText(json, "engine"),
                        JsonLenient::optionalBool(json, "proxy").value_or(false),
                        JsonLenient::optionalBool(json, "reported").value_or(false)};
}

Json flagJson(const TellMeFlag& flag)
{
    Json json{{"site", toStdString(flag.site)}, {"code", toStdString(flag.code)}, {"at", instantJson(flag.at)}};
    putOptionalText(json, "incident", flag.incidentId);
    putOptionalInstant(json, "notified", flag.notifiedAt);
    putOptionalInstant(json, "expired", flag.expiredAt);
    putOptionalInstant(json, "failedHere", flag.failedHereAt);
    return json;
}

std::optional<TellMeFlag> flagOf(const Json& json)
{
    const std::optional<Instant> at = utcInstant(JsonLenient::optionalText(json, "at"));
    const QString site = JsonLenient::textOr(json, "site");
    const QString code = JsonLenient::textOr(json, "code");
    if (!at || site.isEmpty() || code.isEmpty())
        return std::nullopt;
    return TellMeFlag{site,
                      code,
                      *at,
                      JsonLenient::optionalText(json, "incident"),
                      utcInstant(JsonLenient::optionalText(json, "notified")),
                      utcInstant(JsonLenient::optionalText(json, "expired")),
                      utcInstant(JsonLenient::optionalText(json, "failedHere"))};
}

Json seenJson(const IncidentSeen& seen)
{
    return {{"rev", seen.rev},
            {"cause", toStdString(seen.cause)},
            {"advice", toStdString(seen.advice)},
            {"signIn", seen.signIn},
            {"at", instantJson(seen.at)}};
}

std::optional<IncidentSeen> seenOf(const QString& id, const Json& json)
{
    const std::optional<Instant> at = utcInstant(JsonLenient::optionalText(json, "at"));
    const std::optional<qint64> rev = JsonLenient::optionalInteger(json, "rev");
    if (!at || !rev)
        return std::nullopt;
    return IncidentSeen{id,
                        *rev,
                        JsonLenient::textOr(json, "cause"),
                        JsonLenient::textOr(json, "advice"),
                        JsonLenient::optionalBool(json, "signIn").value_or(false),
                        *at};
}

// The readable records of an object keyed by id; the others are left out.
template <class T, class Parse> QMap<QString, T> keyedRecords(const Json* map, Parse parse) {
    QMap<QString, T> records;
    if (!map)
        return records;
    for (auto it = map->begin(); it != map->end(); ++it) {
        const QString id = toQString(it.key());
        if (!it->is_object())
            continue;
        if (std::optional<T> record = parse(id, *it))
            records.insert(id, *record);
    }
    return records;
}

} // namespace

std::optional<FailureFacts> SupportLocalState::failureFacts(const QString& failureId) const
{
    const auto found = facts.constFind(failureId);
    return found == facts.cend() ? std::nullopt : std::optional(*found);
}

std::optional<TellMeFlag> SupportLocalState::flag(const QString& key) const
{
    for (const TellMeFlag& stored : flags) {
        if (stored.key() == key)
            return stored;
    }
    return std::nullopt;
}

bool SupportLocalState::hasLine(const QString& id) const
{
    return std::any_of(lines.begin(), lines.end(), [&](const LocalLine& line) { return line.id == id; });
}

void SupportLocalState::cap()
{
    if (lines.size() > maxLines)
        lines.remove(0, lines.size() - maxLines);
    while (facts.size() > maxFacts) {
        const auto oldest = std::min_element(facts.begin(), facts.end(),
                                             [](const FailureFacts& a, const FailureFacts& b) { return a.at < b.at; });
        facts.erase(oldest);
    }
}

Json SupportLocalState::toJson() const
{
    Json linesJson = Json::array();
    for (const LocalLine& line : lines)
        linesJson.push_back(lineJson(line));
    Json factsObject = Json::object();
    for (auto it = facts.begin(); it != facts.end(); ++it)
        factsObject[toStdString(it.key())] = factsJson(it.value());
    Json flagsJson = Json::array();
    for (const TellMeFlag& stored : flags)
        flagsJson.push_back(flagJson(stored));
    Json seenObject = Json::object();
    for (auto it = seen.begin(); it != seen.end(); ++it)
        seenObject[toStdString(it.key())] = seenJson(it.value());
    QStringList different(mineDifferent.begin(), mineDifferent.end());
    different.sort();
    Json differentJson = Json::array();
    for (const QString& id : different)
        differentJson.push_back(toStdString(id));
    return {{"lines", linesJson},           {"facts", factsObject},          {"flags", flagsJson},
            {"seen", seenObject},           {"mineDifferent", differentJson}, {"hasConversation", hasConversation}};
}

SupportLocalState SupportLocalState::fromJson(const Json& json)
{
    SupportLocalState state;
    if (!json.is_object())
        return state;
    if (const Json* list = JsonLenient::optionalArray(json, "lines")) {
        for (const Json& item : *list) {
            if (!item.is_object())
                continue;
            if (auto line = lineOf(item); line && !state.hasLine(line->id))
                state.lines.append(*line);
        }
    }
    state.facts = keyedRecords<FailureFacts>(JsonLenient::optionalObject(json, "facts"), factsOf);
    if (const Json* list = JsonLenient::optionalArray(json, "flags")) {
        for (const Json& item : *list) {
            if (!item.is_object())
                continue;
            if (auto parsed = flagOf(item); parsed && !state.flag(parsed->key()))
                state.flags.append(*parsed);
        }
    }
    state.seen = keyedRecords<IncidentSeen>(JsonLenient::optionalObject(json, "seen"), seenOf);
    if (const Json* list = JsonLenient::optionalArray(json, "mineDifferent")) {
        for (const Json& item : *list) {
            if (item.is_string())
                state.mineDifferent.insert(jsonString(item));
        }
    }
    state.hasConversation = JsonLenient::optionalBool(json, "hasConversation").value_or(false);
    state.cap();
    return state;
}

} // namespace korvel

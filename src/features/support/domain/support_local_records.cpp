/*
 * Turns the support side's small records into JSON objects and back. Each record writes itself
 * through the text writer, and its reader takes the same member names, so a name changed on one
 * side loses the stored value. The readers share one pattern: a value that is no object gives
 * none, the members are read, and only then is the record refused if a required one is missing.
 * Times pass through one pair of helpers as ISO text in UTC.
 */
#include "features/support/domain/support_local_records.h"

#include "core/utils/json_fields.h"

#include <QDateTime>
#include <array>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// A member holding a time: none when absent, null or not a time; a member
// of another JSON type throws.
std::optional<Instant> instantAt(const Json& json, const char* key) {
    const std::optional<QString> text = JsonFields::optionalText(json, key);
    // An absent text takes the same path as an unreadable one: both leave an invalid time, which
    // becomes none below.
    const QDateTime parsed = text ? QDateTime::fromString(*text, Qt::ISODateWithMs) : QDateTime();
    // A text with an offset is moved to UTC, so 12:00+02:00 is kept as 10:00; one without any
    // offset counts as local time.
    return parsed.isValid() ? std::optional(fromDateTime(parsed.toUTC())) : std::nullopt;
}

std::optional<QString> instantText(const std::optional<Instant>& at) {
    return at ? std::optional(isoUtcText(*at)) : std::nullopt;
}

// Gives a line argument as plain text: a string without its quotes, anything else as its JSON
// text, so the number 3 becomes "3" and true becomes "true".
QString textForm(const Json& value) {
    return value.is_string() ? jsonString(value) : toQString(value.dump());
}

// The names are what is stored, read in both directions. Renaming one makes the lines already
// stored under it unreadable, and they are dropped on loading. A new kind needs its pair here and
// the array's size raised; without a pair its name is empty and its line does not survive a
// reload.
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

// The match is exact, case included. None tells the reader of a line to leave that line out.
std::optional<LocalLineKind> localLineKindFromString(const QString& name) {
    for (const auto& [value, known] : kLineKindNames) {
        if (name == QLatin1String(known))
            return value;
    }
    return std::nullopt;
}

void FailureFacts::write(JsonTextWriter& json) const {
    json.beginObject().member("id"_L1, id).member("site"_L1, site).member("code"_L1, code).member("phase"_L1, phase);
    json.member("at"_L1, isoUtcText(at)).member("engine"_L1, engine).member("proxy"_L1, proxy).member("reported"_L1, reported);
    json.endObject();
}

std::optional<FailureFacts> FailureFacts::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    FailureFacts facts;
    const std::optional<QString> id = JsonFields::optionalText(json, "id");
    const std::optional<Instant> at = instantAt(json, "at");
    // Missing site and code fall back to a default text and do not refuse the record; only the id
    // and the time are required.
    facts.site = JsonFields::textOr(json, "site");
    facts.code = JsonFields::textOr(json, "code");
    facts.phase = JsonFields::optionalText(json, "phase");
    facts.engine = JsonFields::optionalText(json, "engine");
    facts.proxy = JsonFields::optionalBool(json, "proxy").value_or(false);
    facts.reported = JsonFields::optionalBool(json, "reported").value_or(false);
    // Checked after every member has been read, so a member of the wrong JSON type throws even in
    // a record that would be left out anyway.
    if (!id || !at)
        return std::nullopt;
    facts.id = *id;
    facts.at = *at;
    return facts;
}

// A none in the changes means "keep", so an incident id or an expiry, once set, can be replaced
// but not cleared through here.
TellMeFlag TellMeFlag::copyWith(const Changes& changes) const {
    TellMeFlag next = *this;
    if (changes.incidentId)
        next.incidentId = changes.incidentId;
    if (changes.expiredAt)
        next.expiredAt = changes.expiredAt;
    // Returns before the two times below are looked at, so a notice given together with the
    // clearing is ignored. A new incident id or expiry has already been taken over by then.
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

void TellMeFlag::write(JsonTextWriter& json) const {
    json.beginObject().member("site"_L1, site).member("code"_L1, code).member("at"_L1, isoUtcText(at));
    json.member("incident"_L1, incidentId).member("notified"_L1, instantText(notifiedAt));
    json.member("expired"_L1, instantText(expiredAt)).member("failedHere"_L1, instantText(failedHereAt));
    json.endObject();
}

std::optional<TellMeFlag> TellMeFlag::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    const std::optional<Instant> at = instantAt(json, "at");
    // The values follow the order in which the struct declares its members; a member inserted
    // there must be inserted here too. The empty braces hold the place of the time, which is set
    // once it is known to be readable.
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

void LocalLine::write(JsonTextWriter& json) const {
    json.beginObject().member("id"_L1, id).member("kind"_L1, toString(kind)).member("at"_L1, isoUtcText(at));
    // Empty arguments are left out; reading a line without them gives an empty map again, so the
    // line still compares equal.
    if (!args.isEmpty()) {
        json.key("args"_L1).beginObject();
        for (auto it = args.begin(); it != args.end(); ++it)
            json.key(it.key()).value(it.value());
        json.endObject();
    }
    json.endObject();
}

std::optional<LocalLine> LocalLine::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    LocalLine line;
    line.id = JsonFields::textOr(json, "id");
    const std::optional<Instant> at = instantAt(json, "at");
    const std::optional<QString> kindName = JsonFields::optionalText(json, "kind");
    if (const Json* args = JsonFields::optionalObject(json, "args")) {
        // Values that are not strings are kept as text rather than refused, since the map holds
        // only strings.
        for (auto it = args->begin(); it != args->end(); ++it)
            line.args.insert(toQString(it.key()), textForm(*it));
    }
    // A missing name and an unknown one end alike: no kind, and so no line.
    const std::optional<LocalLineKind> kind = kindName ? localLineKindFromString(*kindName) : std::nullopt;
    if (!at || !kind)
        return std::nullopt;
    line.at = *at;
    line.kind = *kind;
    return line;
}

void IncidentSeen::write(JsonTextWriter& json) const {
    json.beginObject().member("id"_L1, id).member("rev"_L1, rev).member("cause"_L1, cause).member("advice"_L1, advice);
    json.member("signIn"_L1, signIn).member("at"_L1, isoUtcText(at)).endObject();
}

std::optional<IncidentSeen> IncidentSeen::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    const std::optional<Instant> at = instantAt(json, "at");
    // Only the time is required. A missing revision counts as 0, and a missing sign-in mark as
    // false.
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

/*
 * Converts support JSON into records and device cards back into JSON. Parsing a feed or a thread
 * descends through its nested lists and passes the same `now` down, so times that fall back to it
 * are equal within one parse. The remaining functions shape text for the server, by clipping it
 * and naming time zones, and find the newest support message in a parsed thread.
 */
#include "core/network/support_records.h"

#include "core/utils/json_fields.h"

#include <QTimeZone>
#include <cmath>

namespace korvel {

using namespace JsonFields;
using namespace Qt::Literals::StringLiterals;

namespace {

// Missing and unreadable text both give no value, which leaves the caller to choose between `now`
// and an empty field. An offset in the text is applied: 12:00+02:00 becomes 10:00 UTC.
std::optional<QDateTime> utcTime(const std::optional<QString>& text) {
    const QDateTime parsed = text ? QDateTime::fromString(*text, Qt::ISODateWithMs) : QDateTime();
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

// Writes milliseconds and a closing "Z", a form that utcTime reads back as the same instant.
QString isoUtc(const QDateTime& dateTime)
{
    return dateTime.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

SupportWindowDto SupportWindowDto::fromJson(const Json& json)
{
    return {textOr(json, "start", QString()), textOr(json, "end", QString())};
}

IncidentFixDto IncidentFixDto::fromJson(const Json& json, const QDateTime& now)
{
    return {textOr(json, "platform", QString()), textOr(json, "engine_min", QString()),
            JsonLenient::nonEmptyText(json, "python_min"),
            utcTime(JsonLenient::nonEmptyText(json, "at")).value_or(now)};
}

IncidentCorrectionDto IncidentCorrectionDto::fromJson(const Json& json)
{
    return {optionalWholeNumber(json, "rev").value_or(0), textOr(json, "field", QString()),
            textOr(json, "was", QString())};
}

bool IncidentDto::isFinished() const
{
    // A state that is not one of these two, even an unknown one, counts as unfinished.
    return state == "fixed"_L1 || state == "cant_fix"_L1;
}

IncidentDto IncidentDto::fromJson(const Json& json, const QDateTime& now)
{
    IncidentDto i;
    i.id = textOr(json, "id", QString());
    i.rev = optionalWholeNumber(json, "rev").value_or(0);
    i.site = textOr(json, "site", QString());
    i.errorCode = textOr(json, "error_code", QString());
    // A record without a state therefore counts as open in isFinished.
    i.state = textOr(json, "state", u"investigating"_s);
    i.cause = textOr(json, "cause", QString());
    i.advice = textOr(json, "advice", QString());
    i.signInUnlikely = optionalBool(json, "sign_in_unlikely").value_or(false);
    i.band = optionalWholeNumber(json, "band").value_or(0);
    i.publishedAt = utcTime(JsonLenient::nonEmptyText(json, "published_at")).value_or(now);
    i.lastUpdateAt = utcTime(JsonLenient::nonEmptyText(json, "last_update_at")).value_or(now);
    // Stays empty when missing, because falling back to `now` would report a reopening that the
    // feed never mentioned.
    i.reopenedAt = utcTime(JsonLenient::nonEmptyText(json, "reopened_at"));
    i.fixed = JsonLenient::objectList<IncidentFixDto>(
        arrayOrEmpty(json, "fixed"), [&](const Json& e) { return IncidentFixDto::fromJson(e, now); });
    i.corrections = JsonLenient::objectList<IncidentCorrectionDto>(arrayOrEmpty(json, "corrections"),
                                                                   IncidentCorrectionDto::fromJson);
    return i;
}

IncidentFeedDto IncidentFeedDto::fromJson(const Json& json, const QDateTime& now)
{
    IncidentFeedDto feed;
    feed.supportHoursUtc = JsonLenient::objectList<SupportWindowDto>(arrayOrEmpty(json, "support_hours_utc"),
                                                                     SupportWindowDto::fromJson);
    // Missing texts were read as empty strings, so this drops each window that lacks a start or an
    // end.
    feed.supportHoursUtc.removeIf([](const SupportWindowDto& w) { return w.start.isEmpty() || w.end.isEmpty(); });
    feed.incidents = JsonLenient::objectList<IncidentDto>(
        arrayOrEmpty(json, "incidents"), [&](const Json& e) { return IncidentDto::fromJson(e, now); });
    return feed;
}

DeviceCardDto DeviceCardDto::fromJson(const Json& json)
{
    DeviceCardDto c;
    c.site = textOr(json, "site", QString());
    c.errorCode = textOr(json, "error_code", QString());
    c.phase = optionalText(json, "phase");
    c.failedCount = optionalWholeNumber(json, "failed_count").value_or(0);
    c.firstFailedAt = utcTime(JsonLenient::nonEmptyText(json, "first_failed_at"));
    c.lastFailedAt = utcTime(JsonLenient::nonEmptyText(json, "last_failed_at"));
    c.appVersion = optionalText(json, "app_version");
    c.engineVersion = optionalText(json, "engine_version");
    c.os = optionalText(json, "os");
    c.proxyInUse = optionalBool(json, "proxy_in_use").value_or(false);
    c.videoTitle = optionalText(json, "video_title");
    return c;
}

Json DeviceCardDto::toJson() const
{
    // Limits count code points, not UTF-16 units. A title of 301 code points is over its limit of
    // 300, so 299 are kept and an ellipsis is added.
    const auto clipped = [](const QString& text, int limit) { return toStdString(clipToServerLimit(text, limit)); };
    Json json = Json::object();
    json["site"] = clipped(site, 40);
    json["error_code"] = clipped(errorCode, 60);
    if (phase)
        json["phase"] = clipped(*phase, 40);
    // Zero is left out, and fromJson reads a missing count as 0 again. Large counts are capped:
    // 12345 is sent as 10000.
    if (failedCount > 0)
        json["failed_count"] = std::min<qint64>(failedCount, 10000);
    if (firstFailedAt)
        json["first_failed_at"] = toStdString(isoUtc(*firstFailedAt));
    if (lastFailedAt)
        json["last_failed_at"] = toStdString(isoUtc(*lastFailedAt));
    if (appVersion)
        json["app_version"] = clipped(*appVersion, 40);
    if (engineVersion)
        json["engine_version"] = clipped(*engineVersion, 40);
    if (os)
        json["os"] = clipped(*os, 60);
    if (proxyInUse)
        json["proxy_in_use"] = true;
    // An empty title is left out as well, while the other optional texts are sent whenever they
    // are present.
    if (videoTitle && !videoTitle->isEmpty())
        json["video_title"] = clipped(*videoTitle, 300);
    return json;
}

ConversationMessageDto ConversationMessageDto::fromJson(const Json& json, const QDateTime& now)
{
    ConversationMessageDto m;
    m.id = textOr(json, "id", QString());
    // A message without an author becomes "system", which latestSupportMessageId passes over.
    m.author = textOr(json, "author", u"system"_s);
    m.authorName = JsonLenient::nonEmptyText(json, "author_name");
    m.kind = textOr(json, "kind", u"text"_s);
    m.content = textOr(json, "content", QString());
    // Without a card object the field stays empty, which differs from a card whose fields all took
    // their defaults.
    if (const Json* card = JsonLenient::optionalObject(json, "card"))
        m.card = DeviceCardDto::fromJson(*card);
    m.createdAt = utcTime(JsonLenient::nonEmptyText(json, "created_at")).value_or(now);
    return m;
}

ConversationThreadDto ConversationThreadDto::fromJson(const Json& json, const QDateTime& now)
{
    ConversationThreadDto t;
    t.id = textOr(json, "id", QString());
    t.incidentId = JsonLenient::nonEmptyText(json, "incident_id");
    t.linkReason = JsonLenient::nonEmptyText(json, "link_reason");
    t.createdAt = utcTime(JsonLenient::nonEmptyText(json, "created_at")).value_or(now);
    t.messages =
        JsonLenient::objectList<ConversationMessageDto>(arrayOrEmpty(json, "messages"), [&](const Json& e) {
            return ConversationMessageDto::fromJson(e, now);
        });
    return t;
}

MyIdeaDto MyIdeaDto::fromJson(const Json& json)
{
    return {textOr(json, "words", QString()),
            textOr(json, "ladder", u"received"_s),
            JsonLenient::nonEmptyText(json, "not_planned"),
            JsonLenient::nonEmptyText(json, "shipped_in"),
            optionalBool(json, "grouped").value_or(false),
            optionalWholeNumber(json, "people_band").value_or(0)};
}

QString clipToServerLimit(const QString& text, int limit)
{
    // Working on code points keeps a character outside the basic plane whole, where cutting the
    // QString itself could split its surrogate pair.
    const QList<uint> codePoints = text.toUcs4();
    if (codePoints.size() <= limit)
        return text;
    // One place is reserved for the ellipsis: "abcdefg" with limit 5 becomes "abcd…". The lower
    // bound matters for limit 0, because mid() takes a length of -1 as everything up to the end.
    QList<uint> kept = codePoints.mid(0, std::max(0, limit - 1));
    kept.append(0x2026);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

QString latestSupportMessageId(const ConversationThreadDto& thread)
{
    // Messages are held oldest first, so the first match from the back is the newest. Another
    // order in the list would give a wrong id.
    for (auto it = thread.messages.crbegin(); it != thread.messages.crend(); ++it) {
        if (it->author == "team"_L1 || it->author == "automatic"_L1)
            return it->id;
    }
    return {};
}

QString sendableTimeZoneName(const QDateTime& dateTime)
{
    if (dateTime.timeSpec() == Qt::UTC)
        return u"UTC"_s;
    const QDateTime local = dateTime.toLocalTime();
    // Abbreviation and offset are those in force at the given moment, so a summer time gets the
    // summer offset whatever the season is now.
    return serverTimeZoneName(local.timeZoneAbbreviation(), local.offsetFromUtc());
}

QString serverTimeZoneName(const QString& name, int offsetSeconds)
{
    const QString trimmed = name.trimmed();
    const qsizetype length = trimmed.toUcs4().size();
    // A long name such as "W. Europe Standard Time" has 23 code points and is replaced by its
    // offset, for example "UTC+01:00".
    if (length > 0 && length <= 16)
        return trimmed;
    // The sign is written separately, so hours and minutes come from a positive number: -12600
    // gives 12600, then 3 hours and 1800 / 60 = 30 minutes, hence "UTC-03:30".
    const int absolute = std::abs(offsetSeconds);
    return u"UTC"_s + (offsetSeconds >= 0 ? QLatin1Char('+') : QLatin1Char('-'))
           + QStringLiteral("%1:%2").arg(absolute / 3600, 2, 10, QLatin1Char('0')).arg(absolute % 3600 / 60, 2, 10, QLatin1Char('0'));
}

} // namespace korvel

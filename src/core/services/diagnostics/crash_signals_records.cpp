/*
 * Turns the crash records (end card, receipt, history entry) into JSON and back, together with the
 * enum names and UTC times inside them. Optional members that are unset are left out on writing
 * and get their default again on reading. A reader gives none when a member the record cannot do
 * without is missing, which lets a list reader skip that record and keep the rest. The two name
 * tables serve both directions, so writing and reading cannot drift apart.
 */
#include "core/services/diagnostics/crash_signals_records.h"

#include "core/utils/json_fields.h"

#include <array>
#include <utility>

namespace korvel {

namespace {

// These texts are stored, so changing one makes SessionHistoryEntry::fromJson drop entries saved
// under the old text. An enum value without a row here would be written as empty text and lost the
// same way.
constexpr std::array<std::pair<SessionOutcome, const char*>, 4> kOutcomes{{
    {SessionOutcome::replaced, "replaced"},
    {SessionOutcome::crashed, "crashed"},
    {SessionOutcome::endedBadly, "ended_badly"},
    {SessionOutcome::normal, "normal"},
}};

// A stored text that matches no row reads as no reason, and a receipt without a reason counts as
// open, so renaming a text would turn closed receipts back into open ones.
constexpr std::array<std::pair<ReceiptFinal, const char*>, 5> kFinals{{
    {ReceiptFinal::held, "held"},
    {ReceiptFinal::again, "again"},
    {ReceiptFinal::wontFix, "wontFix"},
    {ReceiptFinal::regressed, "regressed"},
    {ReceiptFinal::expired, "expired"},
}};

} // namespace

QString toWire(SessionOutcome outcome)
{
    for (const auto& [value, text] : kOutcomes) {
        if (value == outcome)
            return QString::fromLatin1(text);
    }
    return {};
}

std::optional<SessionOutcome> sessionOutcomeFromWire(const QString& text)
{
    for (const auto& [value, wire] : kOutcomes) {
        if (text == QLatin1String(wire))
            return value;
    }
    return std::nullopt;
}

QString toString(ReceiptFinal reason)
{
    for (const auto& [value, text] : kFinals) {
        if (value == reason)
            return QString::fromLatin1(text);
    }
    return {};
}

std::optional<ReceiptFinal> receiptFinalFromString(const QString& text)
{
    for (const auto& [value, name] : kFinals) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

QString isoUtc(Instant instant)
{
    // The text carries milliseconds, so any finer part of the instant is gone after a save and
    // load.
    return toUtcDateTime(instant).toString(Qt::ISODateWithMs);
}

std::optional<Instant> parseIsoInstant(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(jsonString(value), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // Text with an offset is shifted, so 12:00:00+02:00 becomes 10:00:00 UTC, while Qt reads text
    // without one as local time.
    return fromDateTime(parsed.toUTC());
}

bool SessionEndCard::visibleAt(Instant now) const
{
    // A card shown at 10:00 is still visible at 09:59 the next day and hidden at exactly 10:00. An
    // unsent report alone does not make it visible, and a clock set back before shownAt gives a
    // negative age, which passes the test.
    return !dismissed && now - shownAt < std::chrono::hours(24) && (crashAt || !interruptedIds.isEmpty());
}

Json SessionEndCard::toJson() const
{
    Json json{{"shown_at", toStdString(isoUtc(shownAt))}};
    if (crashAt)
        json["crash_at"] = toStdString(isoUtc(*crashAt));
    if (again)
        json["again"] = true;
    if (!interruptedIds.isEmpty())
        json["interrupted"] = Json(std::vector<qint64>(interruptedIds.begin(), interruptedIds.end()));
    if (dismissed)
        json["dismissed"] = true;
    if (unsentReport)
        json["unsent"] = *unsentReport;
    if (reportSent)
        json["sent"] = true;
    if (lineId)
        json["line"] = toStdString(*lineId);
    return json;
}

std::optional<SessionEndCard> SessionEndCard::fromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto shownAt = parseIsoInstant(JsonLenient::memberOrNull(json, "shown_at"));
    if (!shownAt)
        return std::nullopt;
    SessionEndCard card;
    card.shownAt = *shownAt;
    card.crashAt = parseIsoInstant(JsonLenient::memberOrNull(json, "crash_at"));
    card.again = JsonLenient::optionalBool(json, "again").value_or(false);
    card.dismissed = JsonLenient::optionalBool(json, "dismissed").value_or(false);
    card.reportSent = JsonLenient::optionalBool(json, "sent").value_or(false);
    // A missing or null list means no interrupted ids. Another type throws, which ends the reading
    // of the whole state, while a non-numeric element is only skipped.
    if (const auto it = json.find("interrupted"); it != json.end() && !it->is_null()) {
        for (const Json& id : JsonFields::requireArray(*it, "interrupted")) {
            if (id.is_number())
                card.interruptedIds << id.get<qint64>();
        }
    }
    if (const auto it = json.find("unsent"); it != json.end() && it->is_object())
        card.unsentReport = *it;
    card.lineId = JsonFields::optionalText(json, "line");
    return card;
}

Json CrashReceipt::toJson() const
{
    Json json{{"crash_id", toStdString(crashId)}, {"group_id", toStdString(groupId)},
              {"at", toStdString(isoUtc(at))},     {"version", toStdString(version)},
              {"build", toStdString(build)},       {"state", toStdString(state)}};
    if (!fixedIn.isEmpty())
        json["fixed_in"] = toStdString(fixedIn);
    if (finalReason)
        json["final"] = toStdString(toString(*finalReason));
    if (finalAt)
        json["final_at"] = toStdString(isoUtc(*finalAt));
    return json;
}

std::optional<CrashReceipt> CrashReceipt::fromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto at = parseIsoInstant(JsonLenient::memberOrNull(json, "at"));
    const auto id = json.find("crash_id");
    // The order matters: the iterator is tested before it is used, and get_ref would throw on a
    // value that is not a string.
    if (!at || id == json.end() || !id->is_string() || id->get_ref<const std::string&>().empty())
        return std::nullopt;
    CrashReceipt receipt;
    receipt.crashId = jsonString(*id);
    receipt.groupId = JsonLenient::anyAsText(json, "group_id");
    receipt.at = *at;
    receipt.version = JsonLenient::anyAsText(json, "version");
    receipt.build = JsonLenient::anyAsText(json, "build");
    const QString state = JsonLenient::anyAsText(json, "state");
    receipt.state = state.isEmpty() ? QStringLiteral("open") : state;
    receipt.fixedIn = JsonLenient::anyAsText(json, "fixed_in");
    // An unknown reason leaves the receipt open even when final_at is present, because isOpen
    // looks at finalReason alone.
    receipt.finalReason = receiptFinalFromString(JsonLenient::anyAsText(json, "final"));
    receipt.finalAt = parseIsoInstant(JsonLenient::memberOrNull(json, "final_at"));
    return receipt;
}

Json SessionHistoryEntry::toJson() const
{
    return Json{{"version", toStdString(version)},
                {"build", toStdString(build)},
                {"at", toStdString(isoUtc(at))},
                {"outcome", toStdString(toWire(outcome))}};
}

std::optional<SessionHistoryEntry> SessionHistoryEntry::fromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto at = parseIsoInstant(JsonLenient::memberOrNull(json, "at"));
    const auto outcome = sessionOutcomeFromWire(JsonLenient::anyAsText(json, "outcome"));
    // The time and a known outcome are required; the version and build are taken as they come.
    if (!at || !outcome)
        return std::nullopt;
    return SessionHistoryEntry{JsonLenient::anyAsText(json, "version"), JsonLenient::anyAsText(json, "build"),
                               *at, *outcome};
}

} // namespace korvel

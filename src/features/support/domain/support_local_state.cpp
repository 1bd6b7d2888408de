/*
 * Keeps the support side's records in plain lists and moves the whole state to and from one JSON
 * text. Facts, flags and seen incidents share templates that find, replace and read records by a
 * key function, while lines and marked failure ids have their own simpler rules. The put methods
 * do not limit the lists; that is left to capped(), which returns a trimmed copy and leaves the
 * state itself unchanged. Reading goes through the same replace-by-key step as storing, so keys
 * are unique after loading as well.
 */
#include "features/support/domain/support_local_state.h"

#include "core/utils/json_fields.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

template <class T, class Key> std::optional<T> findKeyed(const QList<T>& records, const QString& key, Key keyOf) {
    // A plain scan from the front, which the bounds on the lists keep short. The caller gets a
    // copy, so changing it has no effect until it is put back.
    const auto found = std::find_if(records.begin(), records.end(), [&](const T& record) { return keyOf(record) == key; });
    return found == records.end() ? std::nullopt : std::optional(*found);
}

// Stores the record under its key: in place of one with the same key, else last.
template <class T, class Key> void putKeyed(QList<T>& records, T record, Key keyOf) {
    // Taken before the record is moved from; afterwards its key could be empty.
    const QString key = keyOf(record);
    const auto found = std::find_if(records.begin(), records.end(), [&](const T& stored) { return keyOf(stored) == key; });
    if (found == records.end())
        records.append(std::move(record));
    else
        *found = std::move(record);
}

// Past its bound, the newest records by time, newest first; within it, as they are.
template <class T> QList<T> newestWithin(const QList<T>& records, qsizetype bound) {
    if (records.size() <= bound)
        return records;
    QList<T> newest = records;
    // Stable, so records of the same time keep their order and the cut is repeatable. With a bound
    // of 100 and 101 flags, the oldest goes and the rest now stand newest first.
    std::stable_sort(newest.begin(), newest.end(), [](const T& a, const T& b) { return a.at > b.at; });
    newest.resize(bound);
    return newest;
}

// Reads a member's array into a keyed list; an absent array gives an empty one. When two elements
// share a key, the later one wins but takes the earlier one's place. Elements their type refuses
// are skipped without ending the read.
template <class T, class Key>
QList<T> keyedRecords(const Json& json, const char* member, Key keyOf) {
    QList<T> records;
    if (const Json* list = JsonFields::optionalArray(json, member)) {
        for (const Json& element : *list) {
            if (std::optional<T> record = T::fromJson(element))
                putKeyed(records, std::move(*record), keyOf);
        }
    }
    return records;
}

template <class T> void writeArray(JsonTextWriter& json, QLatin1StringView name, const QList<T>& records) {
    json.key(name).beginArray();
    for (const T& record : records)
        record.write(json);
    json.endArray();
}

// Storing, finding and loading must all use the same key function for a type, or a record would be
// stored under one key and sought under another.
const auto factsKey = [](const FailureFacts& facts) { return facts.id; };
const auto flagKey = [](const TellMeFlag& flag) { return flag.key(); };
const auto seenKey = [](const IncidentSeen& seen) { return seen.id; };

} // namespace

std::optional<FailureFacts> SupportLocalState::failureFacts(const QString& failureId) const {
    return findKeyed(facts, failureId, factsKey);
}

std::optional<TellMeFlag> SupportLocalState::flag(const QString& key) const {
    return findKeyed(flags, key, flagKey);
}

std::optional<IncidentSeen> SupportLocalState::seenIncident(const QString& incidentId) const {
    return findKeyed(seen, incidentId, seenKey);
}

// Lines are not keyed in this state: adding one does not look for its id, so a caller that wants
// no duplicates asks here first.
bool SupportLocalState::hasLine(const QString& id) const {
    return std::any_of(lines.begin(), lines.end(), [&](const LocalLine& line) { return line.id == id; });
}

void SupportLocalState::putFailure(FailureFacts failure) {
    putKeyed(facts, std::move(failure), factsKey);
}

void SupportLocalState::putFlag(TellMeFlag tellMe) {
    putKeyed(flags, std::move(tellMe), flagKey);
}

void SupportLocalState::putSeen(IncidentSeen incident) {
    putKeyed(seen, std::move(incident), seenKey);
}

void SupportLocalState::removeFlag(const QString& key) {
    flags.removeIf([&](const TellMeFlag& stored) { return stored.key() == key; });
}

// Appends at the end, because capped() takes the position in this list as the mark's age.
void SupportLocalState::markDifferent(const QString& failureId) {
    if (!mineDifferent.contains(failureId))
        mineDifferent.append(failureId);
}

SupportLocalState SupportLocalState::capped() const {
    SupportLocalState next = *this;
    // Sorted even when within the bound, so that the front holds the oldest lines and the removal
    // below takes those: of 205 lines the first 5 go.
    std::stable_sort(next.lines.begin(), next.lines.end(), [](const LocalLine& a, const LocalLine& b) { return a.at < b.at; });
    if (next.lines.size() > maxLines)
        next.lines.remove(0, next.lines.size() - maxLines);
    next.facts = newestWithin(facts, maxFacts);
    next.flags = newestWithin(flags, maxFlags);
    next.seen = newestWithin(seen, maxSeen);
    // Marks carry no time, so the front of the list counts as oldest and is cut first.
    if (next.mineDifferent.size() > maxMineDifferent)
        next.mineDifferent.remove(0, next.mineDifferent.size() - maxMineDifferent);
    return next;
}

// The member names here must match those fromJson asks for; a list under an unknown name would
// load as empty.
QString SupportLocalState::toJsonText() const {
    JsonTextWriter json;
    json.beginObject().member("v"_L1, 1);
    writeArray(json, "facts"_L1, facts);
    writeArray(json, "flags"_L1, flags);
    writeArray(json, "lines"_L1, lines);
    writeArray(json, "seen"_L1, seen);
    json.key("different"_L1).beginArray();
    for (const QString& id : mineDifferent)
        json.value(id);
    json.endArray().member("conversation"_L1, hasConversation).endObject();
    return json.take();
}

SupportLocalState SupportLocalState::fromJson(const Json& json) {
    SupportLocalState state;
    if (!json.is_object())
        return state;
    state.facts = keyedRecords<FailureFacts>(json, "facts", factsKey);
    state.flags = keyedRecords<TellMeFlag>(json, "flags", flagKey);
    if (const Json* list = JsonFields::optionalArray(json, "lines")) {
        for (const Json& element : *list) {
            if (std::optional<LocalLine> line = LocalLine::fromJson(element))
                state.lines.append(std::move(*line));
        }
    }
    state.seen = keyedRecords<IncidentSeen>(json, "seen", seenKey);
    if (const Json* different = JsonFields::optionalArray(json, "different")) {
        for (const Json& element : *different) {
            // An element that is not a string is skipped, and an id listed twice is kept once, at
            // its first place.
            if (element.is_string())
                state.markDifferent(jsonString(element));
        }
    }
    state.hasConversation = JsonFields::optionalBool(json, "conversation").value_or(false);
    return state;
}

} // namespace korvel

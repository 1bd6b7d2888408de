/*
 * Holds what the crash signals remember between runs and keeps it as one JSON text in the
 * preference store. A save caps the state, turns it into JSON and writes it; a load goes the other
 * way through parseJsonLenient and fromJson. The limits are applied to a copy at save time, so the
 * state in memory can be larger than the stored one. A list element that reads as none is skipped,
 * while an exception gives the empty state.
 */
#include "core/services/diagnostics/crash_signals_state.h"

#include "core/storage/preferences/preference_store.h"
#include "core/utils/json_fields.h"

#include <algorithm>

namespace korvel {

namespace {

template <class T> QList<T> readList(const Json& array) {
    QList<T> list;
    for (const Json& element : array) {
        if (auto record = T::fromJson(element))
            list << *record;
    }
    return list;
}

template <class T>
Json writeList(const QList<T>& list)
{
    Json array = Json::array();
    for (const T& record : list)
        array.push_back(record.toJson());
    return array;
}

} // namespace

CrashSignalsState CrashSignalsState::capped() const
{
    CrashSignalsState copy = *this;
    if (copy.receipts.size() > maxReceipts) {
        // Final receipts sort first and, within both groups, older ones first, so the cut below
        // removes from the front. With 52 receipts, 3 of them open, the two oldest final ones go;
        // open ones are dropped only once more than 50 are open.
        std::stable_sort(copy.receipts.begin(), copy.receipts.end(), [](const CrashReceipt& a, const CrashReceipt& b) {
            if (a.isOpen() != b.isOpen())
                return !a.isOpen();
            return a.at < b.at;
        });
        copy.receipts = copy.receipts.mid(copy.receipts.size() - maxReceipts);
    }
    // The cut goes by position, not by time: of 105 entries the first 5 go, so new entries must be
    // added at the end.
    if (copy.sessions.size() > maxSessions)
        copy.sessions = copy.sessions.mid(copy.sessions.size() - maxSessions);
    if (copy.firstSeen.size() > maxVersions) {
        QList<std::pair<QString, Instant>> versions;
        for (auto it = copy.firstSeen.cbegin(); it != copy.firstSeen.cend(); ++it)
            versions.append({it.key(), it.value()});
        // Newest first; versions first seen at the same instant stay in key order, as the map
        // listed them.
        std::stable_sort(versions.begin(), versions.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        QMap<QString, Instant> kept;
        for (qsizetype i = 0; i < maxVersions; ++i)
            kept.insert(versions[i].first, versions[i].second);
        copy.firstSeen = kept;
        // Counts follow the versions kept, so a count whose version has no first-seen time goes
        // too. This happens only when the version limit is exceeded.
        for (auto it = copy.completions.begin(); it != copy.completions.end();) {
            if (kept.contains(it.key()))
                ++it;
            else
                it = copy.completions.erase(it);
        }
    }
    return copy;
}

Json CrashSignalsState::toJson() const
{
    Json json{{"v", 1}, {"receipts", writeList(receipts)}, {"sessions", writeList(sessions)}};
    Json counts = Json::object();
    for (auto it = completions.cbegin(); it != completions.cend(); ++it)
        counts[toStdString(it.key())] = it.value();
    json["completions"] = counts;
    Json seen = Json::object();
    for (auto it = firstSeen.cbegin(); it != firstSeen.cend(); ++it)
        seen[toStdString(it.key())] = toStdString(isoUtc(it.value()));
    json["first_seen"] = seen;
    if (card)
        json["card"] = card->toJson();
    return json;
}

CrashSignalsState CrashSignalsState::fromJson(const Json& json)
{
    if (!json.is_object())
        return {};
    try {
        CrashSignalsState state;
        state.receipts = readList<CrashReceipt>(JsonFields::arrayOrEmpty(json, "receipts"));
        state.sessions = readList<SessionHistoryEntry>(JsonFields::arrayOrEmpty(json, "sessions"));
        if (const auto it = json.find("completions"); it != json.end() && it->is_object()) {
            for (const auto& [version, count] : it->items()) {
                if (count.is_number())
                    state.completions.insert(QString::fromStdString(version), count.get<qint64>());
            }
        }
        if (const auto it = json.find("first_seen"); it != json.end() && it->is_object()) {
            for (const auto& [version, at] : it->items()) {
                if (const auto instant = parseIsoInstant(at))
                    state.firstSeen.insert(QString::fromStdString(version), *instant);
            }
        }
        if (const auto it = json.find("card"); it != json.end())
            state.card = SessionEndCard::fromJson(*it);
        return state;
    } catch (const std::exception&) {
        // Nothing read so far is kept: a card that throws, for example, also discards the receipts
        // and sessions already read.
        return {};
    }
}

CrashSignalsStore::CrashSignalsStore(std::shared_ptr<PreferenceStore> preferences)
    : m_preferences(std::move(preferences))
{
}

CrashSignalsState CrashSignalsStore::load() const
{
    try {
        const auto text = m_preferences->getString(QString::fromLatin1(key));
        if (!text || text->isEmpty())
            return {};
        return CrashSignalsState::fromJson(parseJsonLenient(text->toUtf8()));
    } catch (...) {
        return {};
    }
}

QCoro::Task<> CrashSignalsStore::save(CrashSignalsState state)
{
    // The coroutine holds its own reference, so the preference store lives until the write ends
    // even if this object is destroyed meanwhile.
    auto preferences = m_preferences;
    const QString text = QString::fromStdString(state.capped().toJson().dump());
    auto writing = preferences->setString(QString::fromLatin1(key), text);
    co_await std::move(writing);
}

} // namespace korvel

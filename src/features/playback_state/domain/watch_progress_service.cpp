/*
 * Keeps one JSON resume point per download in the preference store and decides when a position is
 * worth keeping, when it means watched and when it is too old. Reads go through decodeEntry, which
 * accepts both stored forms; store writes the current one. The set of ids with progress is built
 * on first request and dropped when its membership may have changed. Writes and removals are
 * detached, so callers do not wait for them. Upgrading must run before pruning, because an entry
 * without a time of saving has no age to judge.
 */
#include "features/playback_state/domain/watch_progress_service.h"

#include "core/platform/clock.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"
#include "core/utils/json_fields.h"

#include <algorithm>

namespace korvel {

namespace {

const QString keyPrefix = QStringLiteral("watch_progress_");
constexpr qint64 minimumPositionMs = 500;
constexpr qint64 longMediaMs = 30000;
constexpr qint64 dayMs = 24LL * 3600 * 1000;
constexpr qint64 keptDays = 31;

QString keyOf(qint64 downloadId) { return keyPrefix + QString::number(downloadId); }

struct StoredEntry {
    WatchProgress progress;
    // None in the earlier form, which kept no time of saving.
    std::optional<qint64> updatedAtMs;
};

// Answers none for a missing, unreadable or incomplete entry alike; a caller that must tell a
// missing one apart checks containsKey first.
std::optional<StoredEntry> decodeEntry(const PreferenceStore& preferences, const QString& key)
{
    std::optional<QString> text;
    try {
        text = preferences.getString(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!text)
        return std::nullopt;
    const Json json = parseJsonLenient(text->toUtf8());
    if (!json.is_object())
        return std::nullopt;
    const auto position = JsonLenient::optionalInteger(json, "positionMs");
    const auto duration = JsonLenient::optionalInteger(json, "durationMs");
    const auto updatedAt = JsonLenient::optionalInteger(json, "updatedAt");
    if (position && duration && updatedAt)
        return StoredEntry{{*position, *duration}, updatedAt};
    // A single field name of the current form rules out the earlier one, so a damaged current
    // entry counts as unreadable instead of being pieced together from both.
    if (json.contains("positionMs") || json.contains("durationMs") || json.contains("updatedAt"))
        return std::nullopt;
    const auto legacyPosition = JsonLenient::optionalInteger(json, "position_ms");
    const auto legacyDuration = JsonLenient::optionalInteger(json, "duration_ms");
    if (legacyPosition && legacyDuration)
        return StoredEntry{{*legacyPosition, *legacyDuration}, std::nullopt};
    return std::nullopt;
}

// "watch_progress_42" gives 42; a suffix that is not a number, or is below 1, gives none.
std::optional<qint64> downloadIdOf(const QString& key)
{
    bool number = false;
    const qint64 id = key.mid(keyPrefix.size()).toLongLong(&number);
    return number && id >= 1 ? std::optional<qint64>(id) : std::nullopt;
}

// Collects the keys into a list of its own, so callers can remove entries while they walk it.
QStringList progressKeys(const PreferenceStore& preferences)
{
    QStringList keys;
    for (const QString& key : preferences.getKeys()) {
        if (key.startsWith(keyPrefix))
            keys.append(key);
    }
    return keys;
}

} // namespace

double WatchProgress::fraction() const
{
    if (durationMs < 1)
        return 0;
    // Converting before the division keeps the fraction: 45000 of 60000 gives 0.75, where integers
    // would give 0. A position past the end gives 1.
    return std::clamp(double(positionMs) / double(durationMs), 0.0, 1.0);
}

WatchProgressService::WatchProgressService(std::shared_ptr<PreferenceStore> preferences, std::shared_ptr<Clock> clock,
                                           std::function<void(qint64)> markWatched, QObject* parent)
    : QObject(parent)
    , m_preferences(std::move(preferences))
    , m_clock(std::move(clock))
    , m_markWatched(std::move(markWatched))
{
}

qint64 WatchProgressService::nowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_clock->now().time_since_epoch()).count();
}

std::optional<WatchProgress> WatchProgressService::getProgress(qint64 downloadId)
{
    const QString key = keyOf(downloadId);
    if (!m_preferences->containsKey(key))
        return std::nullopt;
    if (const std::optional<StoredEntry> entry = decodeEntry(*m_preferences, key))
        return entry->progress;
    // Reading can therefore write: an undecodable entry is removed, and progressChanged goes out.
    clearProgress(downloadId);
    return std::nullopt;
}

void WatchProgressService::savePosition(qint64 downloadId, qint64 positionMs, qint64 durationMs)
{
    // A position this early leaves any entry already stored as it was, so reopening a media does
    // not at once wipe its resume point.
    if (durationMs <= 0 || positionMs <= minimumPositionMs)
        return;
    // Short media get the lower bar: 16 s of 20 s is 0.8 and counts as watched, while 48 s of 60 s
    // is also 0.8 but is stored, since 0.9 is needed there.
    const double threshold = durationMs >= longMediaMs ? 0.9 : 0.8;
    if (double(positionMs) / double(durationMs) >= threshold) {
        clearProgress(downloadId);
        markAsWatched(downloadId);
        return;
    }
    store(downloadId, positionMs, durationMs);
}

void WatchProgressService::store(qint64 downloadId, qint64 positionMs, qint64 durationMs)
{
    Json entry = Json::object();
    entry["positionMs"] = positionMs;
    entry["durationMs"] = durationMs;
    entry["updatedAt"] = nowMs();
    detach(m_preferences->setString(keyOf(downloadId), toQString(entry.dump())), this);
    // Saving again for an id already in the cached set changes no membership, so the set survives;
    // a new id drops it.
    changedFor(downloadId, m_withProgress && m_withProgress->contains(downloadId));
}

void WatchProgressService::clearProgress(qint64 downloadId)
{
    const QString key = keyOf(downloadId);
    // Without an entry there is nothing to announce, so neither the cache nor the listeners are
    // touched.
    if (!m_preferences->containsKey(key))
        return;
    detach(m_preferences->remove(key), this);
    changedFor(downloadId, false);
}

void WatchProgressService::markAsWatched(qint64 downloadId)
{
    // Calling an empty std::function would throw, so the callback may be left unset.
    if (m_markWatched)
        m_markWatched(downloadId);
}

void WatchProgressService::onPlaybackEnd(qint64 downloadId)
{
    clearProgress(downloadId);
    markAsWatched(downloadId);
}

std::optional<double> WatchProgressService::getWatchFraction(qint64 downloadId)
{
    const std::optional<WatchProgress> progress = getProgress(downloadId);
    if (!progress || progress->durationMs <= 0)
        return std::nullopt;
    return progress->fraction();
}

// The reference points into m_withProgress, which a first save, a clear or a prune destroys. Copy
// the set before calling any of those while using it.
const QSet<qint64>& WatchProgressService::downloadIdsWithProgress()
{
    if (!m_withProgress) {
        QSet<qint64> ids;
        for (const QString& key : progressKeys(*m_preferences)) {
            const std::optional<qint64> id = downloadIdOf(key);
            // getProgress may remove an unreadable entry and reset the cache, which is why the ids
            // gather in a local set that is stored only after the loop.
            if (id && getProgress(*id))
                ids.insert(*id);
        }
        m_withProgress = std::move(ids);
    }
    return *m_withProgress;
}

int WatchProgressService::pruneOldEntries()
{
    const qint64 now = nowMs();
    int removed = 0;
    for (const QString& key : progressKeys(*m_preferences)) {
        if (!m_preferences->containsKey(key))
            continue;
        const std::optional<StoredEntry> entry = decodeEntry(*m_preferences, key);
        // An entry of the earlier form counts as saved now: it is upgraded, never pruned unseen.
        const qint64 updatedAt = entry ? entry->updatedAtMs.value_or(now) : now;
        // Whole days are compared: 30 days and 23 hours divides to 30 and stays, exactly 31 days
        // goes. An entry stamped in the future gives a negative age and stays.
        if (entry && (now - updatedAt) / dayMs < keptDays)
            continue;
        detach(m_preferences->remove(key), this);
        ++removed;
    }
    // The cache is dropped once for the whole run; no progressChanged is sent for the pruned ids.
    m_withProgress.reset();
    return removed;
}

int WatchProgressService::upgradeLegacyEntries()
{
    int upgraded = 0;
    for (const QString& key : progressKeys(*m_preferences)) {
        const std::optional<qint64> id = downloadIdOf(key);
        const std::optional<StoredEntry> entry = id ? decodeEntry(*m_preferences, key) : std::nullopt;
        if (!entry || entry->updatedAtMs)
            continue;
        // store stamps the current time, so an upgraded entry's 31 days start now, and it
        // announces each id.
        store(*id, entry->progress.positionMs, entry->progress.durationMs);
        ++upgraded;
    }
    return upgraded;
}

void WatchProgressService::changedFor(qint64 downloadId, bool keepsCache)
{
    if (!keepsCache)
        m_withProgress.reset();
    Q_EMIT progressChanged(downloadId);
}

} // namespace korvel

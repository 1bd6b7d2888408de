/*
 * Keeps one JSON entry per download in the preferences, with the position to resume from and the
 * duration. savePosition decides whether a position is stored, cleared or counts as watched; write
 * and clear change the preferences and then call changedFor, which drops the cached id set and
 * emits progressChanged. The reading methods go through readEntry, which treats an unusable entry
 * as none.
 */
#include "features/player/data/watch_progress_service.h"

#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/json.h"
#include "features/downloads/data/download_store/download_repository_impl.h"

#include <algorithm>

namespace korvel {

namespace {

// Download 42 has the key "watch_progress_42". downloadIdsWithProgress finds the entries by the
// same prefix, so both must change together.
const QString keyPrefix = QStringLiteral("watch_progress_");
constexpr qint64 minimumResumeMs = 5000;
constexpr double minimumResumeFraction = 0.05;
constexpr double watchedFraction = 0.95;

QString keyOf(qint64 downloadId) {
    return keyPrefix + QString::number(downloadId);
}

struct Entry {
    qint64 positionMs = 0;
    qint64 durationMs = 0;
};

// An entry counts only when both numbers are integers, the duration is above zero and the position
// lies from 0 to the duration. getWatchFraction relies on this for its division and for a result
// from 0 to 1.
std::optional<Entry> readEntry(const PreferenceStore& preferences, qint64 downloadId) {
    std::optional<QString> text;
    try {
        text = preferences.getString(keyOf(downloadId));
    } catch (...) {
        return std::nullopt;
    }
    if (!text)
        return std::nullopt;
    const Json json = parseJsonLenient(text->toUtf8());
    if (!json.is_object())
        return std::nullopt;
    const auto position = json.find("position_ms");
    const auto duration = json.find("duration_ms");
    if (position == json.end() || duration == json.end() || !position->is_number_integer() ||
        !duration->is_number_integer())
        return std::nullopt;
    Entry entry{position->get<qint64>(), duration->get<qint64>()};
    if (entry.durationMs <= 0 || entry.positionMs < 0 || entry.positionMs > entry.durationMs)
        return std::nullopt;
    return entry;
}

} // namespace

WatchProgressService::WatchProgressService(std::shared_ptr<PreferenceStore> preferences,
                                           std::function<QCoro::Task<>(qint64)> markWatched, QObject* parent)
    : QObject(parent)
    , m_preferences(std::move(preferences))
    , m_markWatched(std::move(markWatched)) {}

QCoro::Task<> WatchProgressService::onPlaybackEnd(qint64 downloadId) {
    // A copy, because the service may be gone after the wait; nothing below reads a member. When
    // clearing throws, the download is not marked.
    const auto markWatched = m_markWatched;
    auto clearing = clear(downloadId);
    co_await std::move(clearing);
    if (markWatched) {
        auto marking = markWatched(downloadId);
        co_await std::move(marking);
    }
}

QCoro::Task<> WatchProgressService::savePosition(qint64 downloadId, qint64 positionMs, qint64 durationMs) {
    // Without a duration there is no fraction to judge by, and ids below 1 are also skipped by
    // downloadIdsWithProgress.
    if (durationMs <= 0 || downloadId < 1)
        co_return;
    // A position past the end counts as the end, and so as watched.
    const double position = double(std::clamp<qint64>(positionMs, 0, durationMs));
    const double duration = double(durationMs);
    const bool watched = position >= watchedFraction * duration;
    // The smaller limit wins: for 10 minutes, 5 % is 30 s, so 5 s applies; for a 60 s clip it is 3
    // s. From a duration of 100 s on, the limit is 5 s.
    const bool tooEarly = position < std::min(double(minimumResumeMs), minimumResumeFraction * duration);
    // Only the chosen task is created, and with it started. A position too early also removes an
    // older entry, so going back to the start forgets the old place.
    auto storing = watched    ? onPlaybackEnd(downloadId)
                   : tooEarly ? clear(downloadId)
                              : write(downloadId, qint64(position), durationMs);
    co_await std::move(storing);
}

std::optional<double> WatchProgressService::getWatchFraction(qint64 downloadId) const {
    const std::optional<Entry> entry = readEntry(*m_preferences, downloadId);
    if (!entry)
        return std::nullopt;
    return double(entry->positionMs) / double(entry->durationMs);
}

std::optional<qint64> WatchProgressService::resumePositionMs(qint64 downloadId) const {
    const std::optional<Entry> entry = readEntry(*m_preferences, downloadId);
    return entry ? std::optional<qint64>(entry->positionMs) : std::nullopt;
}

// The set is built on the first call and kept until changedFor drops it. The reference is valid
// only until then, so a caller that needs the ids for longer has to copy them.
const QSet<qint64>& WatchProgressService::downloadIdsWithProgress() {
    if (!m_withProgress) {
        QSet<qint64> ids;
        for (const QString& key : m_preferences->getKeys()) {
            if (!key.startsWith(keyPrefix))
                continue;
            bool number = false;
            const qint64 id = key.mid(keyPrefix.size()).toLongLong(&number);
            if (number && id >= 1 && readEntry(*m_preferences, id))
                ids.insert(id);
        }
        m_withProgress = std::move(ids);
    }
    return *m_withProgress;
}

void WatchProgressService::changedFor(qint64 downloadId) {
    // Dropped before the signal, so that a listener asking for the ids at once gets a newly built
    // set.
    m_withProgress.reset();
    Q_EMIT progressChanged(downloadId);
}

QCoro::Task<> WatchProgressService::clear(qint64 downloadId) {
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    // Without an entry nothing changes, so no signal is sent and the cached set stays.
    if (!preferences->containsKey(keyOf(downloadId)))
        co_return;
    auto removing = preferences->remove(keyOf(downloadId));
    // Runs after the removal has been started but before the wait, since it uses members and the
    // service may be gone afterwards.
    changedFor(downloadId);
    co_await std::move(removing);
}

// savePosition has already brought the position within the duration, so readEntry accepts what is
// written here.
QCoro::Task<> WatchProgressService::write(qint64 downloadId, qint64 positionMs, qint64 durationMs) {
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    Json entry = Json::object();
    entry["position_ms"] = positionMs;
    entry["duration_ms"] = durationMs;
    auto writing = preferences->setString(keyOf(downloadId), toQString(entry.dump()));
    changedFor(downloadId);
    co_await std::move(writing);
}

const Provider<WatchProgressService>
    watchProgressServiceProvider(QStringLiteral("watchProgressServiceProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<DownloadRepositoryImpl> repository =
            ref.watchShared(downloadRepositoryProvider);
        // The closure shares ownership of the repository, and the copy in onPlaybackEnd keeps the
        // closure alive until the marking has ended.
        auto markWatched = [repository](qint64 downloadId) -> QCoro::Task<> {
            auto marking = repository->updateIsWatched(downloadId);
            co_await std::move(marking);
        };
        return std::make_shared<WatchProgressService>(ref.watchShared(sharedPreferencesProvider),
                                                      markWatched);
    });

} // namespace korvel

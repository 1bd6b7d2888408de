/*
 * Serves remote configuration from the preference store and fetches a new copy when the stored one
 * is too old. Both public loads judge the cache by its parsed list and its fetch time, and both go
 * through `refresh`, where a single-flight guard keeps one fetch running at a time. A finished
 * fetch rewrites list and time; a failed one leaves them alone and notes a moment for the reader's
 * backoff.
 */
#include "core/services/remote_config/remote_config_cache_service.h"

#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"

namespace korvel {

namespace {

constexpr auto kStartupMaxAge = std::chrono::seconds(21'600);
constexpr auto kReaderMaxAge = std::chrono::seconds(900);
constexpr auto kFailureBackoff = std::chrono::seconds(60);

} // namespace

RemoteConfigCacheService::RemoteConfigCacheService(std::shared_ptr<PreferenceStore> preferences, Fetch fetch,
                                                   std::shared_ptr<const Clock> clock,
                                                   std::shared_ptr<const MonotonicClock> elapsed)
    : m_preferences(std::move(preferences))
    , m_fetch(std::move(fetch))
    , m_clock(std::move(clock))
    , m_elapsed(std::move(elapsed))
{
}

// No value means that nothing usable is stored, while an empty list is a valid answer: a stored
// `[]` counts as cached, and `[1, {...}]` drops the 1 and keeps the object if it parses.
std::optional<QList<RemoteConfigResponse>> RemoteConfigCacheService::readCache() const
{
    try {
        const std::optional<QString> text = m_preferences->getString(kCacheKey);
        if (!text || text->isEmpty())
            return std::nullopt;
        const Json parsed = parseJsonLenient(text->toUtf8());
        if (!parsed.is_array())
            return std::nullopt;
        QList<RemoteConfigResponse> values;
        for (const Json& element : parsed) {
            if (!element.is_object())
                continue;
            try {
                values.append(RemoteConfigResponse::fromJson(element));
            } catch (const std::exception&) {
                // An entry of the wrong shape is skipped like any non-object.
            }
        }
        return values;
    } catch (const std::exception&) {
        return std::nullopt; // a corrupt cache reads as no cache
    }
}

bool RemoteConfigCacheService::freshFor(std::chrono::seconds maxAge) const
{
    std::optional<qint64> fetchedAt;
    try {
        fetchedAt = m_preferences->getInt(kFetchedAtKey);
    } catch (const std::exception&) {
        return false;
    }
    if (!fetchedAt)
        return false;
    const auto age = std::chrono::milliseconds(toMillisecondsSinceEpoch(m_clock->now()) - *fetchedAt);
    // A fetch time in the future, as after the clock was set back, gives a negative age and counts
    // as stale. With a 900 s limit, an age of 899,999 ms is fresh and 900,000 ms is not.
    return age >= std::chrono::milliseconds(0) && age < maxAge;
}

QCoro::Task<QList<RemoteConfigResponse>> RemoteConfigCacheService::loadIfStale()
{
    const auto cached = readCache();
    if (cached && freshFor(kStartupMaxAge))
        co_return *cached;
    auto running = refresh();
    co_return co_await std::move(running);
}

RemoteConfigCacheRead RemoteConfigCacheService::loadCachedAndRefreshIfStale()
{
    RemoteConfigCacheRead read{readCache().value_or(QList<RemoteConfigResponse>()), freshFor(kReaderMaxAge)};
    // The backoff uses the monotonic clock, so setting the wall clock cannot stretch or cut it. It
    // counts from the start of the failed refresh: started at 100 s and failed at 130 s, it ends
    // at 160 s.
    const bool recentlyFailed = m_lastFailedAt && m_elapsed->elapsed() - *m_lastFailedAt < kFailureBackoff;
    if (!read.isFresh && !recentlyFailed && !m_refresh.running())
        detach(refresh(), this);
    return read;
}

QCoro::Task<QList<RemoteConfigResponse>> RemoteConfigCacheService::refresh()
{
    // The running task holds a reference to the service, so the service must itself be owned by a
    // shared_ptr.
    auto self = shared_from_this();
    return m_refresh.run([self] { return runRefresh(self); });
}

QCoro::Task<QList<RemoteConfigResponse>> RemoteConfigCacheService::runRefresh(
    std::shared_ptr<RemoteConfigCacheService> self)
{
    // Taken before the fetch, so a slow answer makes the cache look older than it is, not younger.
    const Instant startedAt = self->m_clock->now();
    const Microseconds startedElapsed = self->m_elapsed->elapsed();
    Result<QList<RemoteConfigResponse>> result;
    try {
        auto fetching = self->m_fetch();
        result = co_await std::move(fetching);
    } catch (...) {
        result = Result<QList<RemoteConfigResponse>>::failure(std::current_exception());
    }
    if (result.isFailure()) {
        self->m_lastFailedAt = startedElapsed;
        co_return self->readCache().value_or(QList<RemoteConfigResponse>());
    }
    const QList<RemoteConfigResponse> values = result.dataOrThrow();
    Json cache = Json::array();
    for (const RemoteConfigResponse& value : values) {
        Json entry = Json::object();
        entry["key"] = toStdString(value.key);
        entry["value"] = toStdString(value.value);
        entry["value_type"] = toStdString(value.valueType);
        cache.push_back(std::move(entry));
    }
    auto preferences = self->m_preferences;
    const QString cacheText = QString::fromStdString(cache.dump());
    // The list goes first: if the time is not written after it, the old time stays and at worst
    // causes another fetch. The other way round, old values could pass as fresh.
    auto storingCache = preferences->setString(kCacheKey, cacheText);
    co_await std::move(storingCache);
    auto storingTime = preferences->setInt(kFetchedAtKey, toMillisecondsSinceEpoch(startedAt));
    co_await std::move(storingTime);
    self->m_lastFailedAt.reset();
    co_return values;
}

} // namespace korvel

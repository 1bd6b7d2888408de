#pragma once

#include "core/binaries/single_flight.h"
#include "core/errors/result.h"
#include "core/network/backend_dtos.h"
#include "core/platform/monotonic_clock.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class PreferenceStore;

struct RemoteConfigCacheRead {
    QList<RemoteConfigResponse> values;
    bool isFresh = false; // younger than 900 s
};

// The remote configuration kept in the preference store: read at once by
// the screens, refreshed in the background at most every 900 s (60 s after a
// failed refresh), and fetched at start-up when older than six hours. One
// refresh runs at a time.
class RemoteConfigCacheService final : public QObject,
                                       public std::enable_shared_from_this<RemoteConfigCacheService> {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<Result<QList<RemoteConfigResponse>>>()>;

    static inline const QString kCacheKey = QStringLiteral("remote_config_cache_v1");
    static inline const QString kFetchedAtKey = QStringLiteral("remote_config_fetched_at_v1");

    RemoteConfigCacheService(std::shared_ptr<PreferenceStore> preferences, Fetch fetch,
                             std::shared_ptr<const Clock> clock, std::shared_ptr<const MonotonicClock> elapsed);

    QCoro::Task<QList<RemoteConfigResponse>> loadIfStale();
    RemoteConfigCacheRead loadCachedAndRefreshIfStale();
    bool refreshInFlight() const { return m_refresh.running(); }

private:
    std::optional<QList<RemoteConfigResponse>> readCache() const;
    bool freshFor(std::chrono::seconds maxAge) const;
    QCoro::Task<QList<RemoteConfigResponse>> refresh();
    static QCoro::Task<QList<RemoteConfigResponse>> runRefresh(std::shared_ptr<RemoteConfigCacheService> self);

    std::shared_ptr<PreferenceStore> m_preferences;
    Fetch m_fetch;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<const MonotonicClock> m_elapsed;
    SingleFlight<QList<RemoteConfigResponse>> m_refresh;
    std::optional<Microseconds> m_lastFailedAt;
};

} // namespace korvel

#pragma once

#include "core/binaries/single_flight.h"
#include "core/platform/monotonic_clock.h"
#include "core/platform/timer_source.h"

#include <QList>
#include <QMap>
#include <QUrl>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace korvel {

class PlatformNetworkMonitor;

struct ReachabilityEndpoint {
    QUrl url;
    QMap<QByteArray, QByteArray> headers;
    // Public resolvers and connectivity pages, probed all at once.
    static QList<ReachabilityEndpoint> defaults();
};

// Whether the internet actually answers: several public endpoints are asked
// at once and any answer at all counts. One probe runs at a time and its
// result is reused for 3 s.
class NetworkReachabilityService final : public QObject {
    Q_OBJECT
public:
    NetworkReachabilityService(std::shared_ptr<PlatformNetworkMonitor> monitor, QNetworkAccessManager& http,
                               std::shared_ptr<TimerSource> timers, std::shared_ptr<const MonotonicClock> elapsed,
                               QList<ReachabilityEndpoint> endpoints = ReachabilityEndpoint::defaults(),
                               QObject* parent = nullptr);

    QCoro::Task<bool> isInternetReachable();
    // Whether any network link is up; true when the platform does not answer within 2 s.
    QCoro::Task<bool> hasLink();

private:
    QCoro::Task<bool> probe();
    QCoro::Task<bool> answers(ReachabilityEndpoint endpoint);

    std::shared_ptr<PlatformNetworkMonitor> m_monitor;
    QNetworkAccessManager& m_http;
    std::shared_ptr<TimerSource> m_timers;
    std::shared_ptr<const MonotonicClock> m_elapsed;
    QList<ReachabilityEndpoint> m_endpoints;
    std::optional<std::pair<Microseconds, bool>> m_lastResult;
    SingleFlight<bool> m_inFlight;
};

} // namespace korvel

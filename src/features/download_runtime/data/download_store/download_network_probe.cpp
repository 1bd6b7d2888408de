/*
 * Answers the downloads' questions about Wi-Fi, link and internet through one object. Wi-Fi is
 * read straight from the monitor, while link and reachability go through the reachability service,
 * which is built over that same monitor.
 */
#include "features/download_runtime/data/download_store/download_network_probe.h"

#include "core/network/connectivity_service.h"
#include "core/network/platform_network_monitor.h"
#include "core/services/network/network_reachability_service.h"

#include <QNetworkAccessManager>

namespace korvel {
namespace {

// The platform monitor and the reachability probe, with the network access
// manager the probe sends through.
class PlatformDownloadNetworkProbe final : public DownloadNetworkProbe {
public:
    PlatformDownloadNetworkProbe(std::shared_ptr<ConnectivityService> connectivity,
                                 std::shared_ptr<TimerSource> timers, std::shared_ptr<const MonotonicClock> elapsed)
        : m_monitor(std::make_shared<PlatformNetworkMonitor>(std::move(connectivity)))
        , m_reachability(m_monitor, m_http, std::move(timers), std::move(elapsed)) {}
    QCoro::Task<bool> isWifi() override { return m_monitor->isWifi(); }
    QCoro::Task<bool> isInternetReachable() override { return m_reachability.isInternetReachable(); }
    QCoro::Task<bool> hasLink() override { return m_reachability.hasLink(); }

private:
    std::shared_ptr<PlatformNetworkMonitor> m_monitor;
    QNetworkAccessManager m_http;
    // Declared last because members are built in declaration order and this one is handed the
    // monitor and the access manager. It is also destroyed first, while both still exist.
    NetworkReachabilityService m_reachability;
};

} // namespace

// Qt ties a QNetworkAccessManager to the thread that creates it, so call this on the thread where
// the probes will be asked.
std::shared_ptr<DownloadNetworkProbe> platformDownloadNetworkProbe(std::shared_ptr<ConnectivityService> connectivity,
                                                                   std::shared_ptr<TimerSource> timers,
                                                                   std::shared_ptr<const MonotonicClock> elapsed) {
    return std::make_shared<PlatformDownloadNetworkProbe>(std::move(connectivity), std::move(timers), std::move(elapsed));
}

} // namespace korvel

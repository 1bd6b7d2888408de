#pragma once

#include <QCoroTask>

namespace korvel {

// What the downloads ask of the network beyond the connectivity events:
// each answer as the platform services give it.
class DownloadNetworkProbe {
public:
    virtual ~DownloadNetworkProbe() = default;
    // The connection is Wi-Fi or Ethernet.
    virtual QCoro::Task<bool> isWifi() = 0;
    virtual QCoro::Task<bool> isInternetReachable() = 0;
    // Some network link is up.
    virtual QCoro::Task<bool> hasLink() = 0;
};

} // namespace korvel

#pragma once

#include "core/providers/app/speed_limit.h"
#include "features/download_model/domain/entities/download_records.h"

#include <QCoroTask>
#include <QList>
#include <QTime>
#include <functional>
#include <map>

namespace korvel {

// The Wi-Fi-only rule: with the mode on, work is dispatched only on Wi-Fi
// (or a wired connection).
class DownloadDispatchGuard final {
public:
    DownloadDispatchGuard(std::function<bool()> wifiOnlyMode, std::function<QCoro::Task<bool>()> isOnWifi);
    QCoro::Task<bool> allowsDispatch() const;

private:
    std::function<bool()> m_wifiOnlyMode;
    std::function<QCoro::Task<bool>()> m_isOnWifi;
};

namespace BandwidthRateLimiter {
// Priority 1 or more weighs 2, a negative one 0.5, normal 1.
double weightOf(int priority);
double totalWeightSum(const QList<int>& priorities);
} // namespace BandwidthRateLimiter

namespace NetworkThroughputMonitor {
// Bytes per second over the rows downloading now.
qint64 aggregateThroughput(const DownloadRecords& downloads);
} // namespace NetworkThroughputMonitor

namespace SmartQueueService {
std::map<QString, int> computePlatformFrequency(const DownloadRecords& downloads);
DownloadPriority suggestPriority(const QString& platform, const std::map<QString, int>& frequency);
} // namespace SmartQueueService

} // namespace korvel

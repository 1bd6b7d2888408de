#include "features/download_runtime/domain/runtime/dispatch_policies.h"

namespace korvel {

DownloadDispatchGuard::DownloadDispatchGuard(std::function<bool()> wifiOnlyMode,
                                             std::function<QCoro::Task<bool>()> isOnWifi)
    : m_wifiOnlyMode(std::move(wifiOnlyMode))
    , m_isOnWifi(std::move(isOnWifi))
{
}

QCoro::Task<bool> DownloadDispatchGuard::allowsDispatch() const
{
    if (!m_wifiOnlyMode())
        co_return true;
    try {
        auto check = m_isOnWifi();
        co_return co_await std::move(check);
    } catch (...) {
        // A connectivity check that fails counts as not on Wi-Fi.
    }
    co_return false;
}

namespace BandwidthRateLimiter {

double weightOf(int priority)
{
    if (priority >= 1)
        return 2.0;
    return priority < 0 ? 0.5 : 1.0;
}

double totalWeightSum(const QList<int>& priorities)
{
    double sum = 0;
    for (const int priority : priorities)
        sum += weightOf(priority);
    return sum;
}

} // namespace BandwidthRateLimiter

namespace NetworkThroughputMonitor {

qint64 aggregateThroughput(const DownloadRecords& downloads)
{
    qint64 total = 0;
    for (const auto& download : downloads)
        if (download.status == DownloadStatus::downloading)
            total += download.speed;
    return total;
}

} // namespace NetworkThroughputMonitor

namespace SmartQueueService {

std::map<QString, int> computePlatformFrequency(const DownloadRecords& downloads)
{
    std::map<QString, int> frequency;
    for (const auto& download : downloads)
        if (download.status == DownloadStatus::completed && !download.platform.isEmpty())
            ++frequency[download.platform];
    return frequency;
}

DownloadPriority suggestPriority(const QString& platform, const std::map<QString, int>& frequency)
{
    const auto found = frequency.find(platform);
    const int count = found == frequency.end() ? 0 : found->second;
    if (count >= 5)
        return DownloadPriority::high;
    return count < 2 ? DownloadPriority::low : DownloadPriority::normal;
}

} // namespace SmartQueueService

} // namespace korvel

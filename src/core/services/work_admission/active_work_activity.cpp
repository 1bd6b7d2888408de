#include "core/services/work_admission/active_work_activity.h"

#include <stdexcept>

namespace korvel {

ActiveWorkActivity summarizeActiveWork(int conversionCount, const QSet<qint64>& liveDownloadIds,
                                       int activeExecutionCount, int executionsWaitingForProbe,
                                       int nativeDownloadCount, const QSet<qint64>& executionDownloadIds,
                                       int activeUnpausableDownloadCount)
{
    if (conversionCount < 0 || activeExecutionCount < 0 || executionsWaitingForProbe < 0 || nativeDownloadCount < 0
        || activeUnpausableDownloadCount < 0 || activeExecutionCount < executionsWaitingForProbe)
        throw std::invalid_argument("Active work counts must be internally consistent.");
    const int live = int(liveDownloadIds.size());
    const int overlap = int(std::count_if(liveDownloadIds.begin(), liveDownloadIds.end(),
                                          [&](qint64 id) { return executionDownloadIds.contains(id); }));
    const int untrackedNative = std::max(0, nativeDownloadCount - live);
    ActiveWorkActivity activity;
    activity.sourceExecutions = activeExecutionCount;
    activity.downloads = live + untrackedNative - overlap;
    activity.conversions = conversionCount;
    activity.unpausableDownloads = activeUnpausableDownloadCount + untrackedNative;
    return activity;
}

} // namespace korvel

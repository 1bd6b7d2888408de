#pragma once

#include "core/errors/app_exception.h"

#include <QString>

namespace korvel {

enum class DownloadStatus {
    pending,
    queued,
    downloading,
    postProcessing,
    merging,
    remuxing,
    converting,
    paused,
    completed,
    failed,
    cancelled,
    waitingForNetwork
};

QString toString(DownloadStatus status);

namespace DownloadStatusX {
// Exact name match; `pending` for anything else.
DownloadStatus fromDbString(const QString& name);
bool isActive(DownloadStatus status);
QString displayLabelKey(DownloadStatus status);
QString displayLabel(DownloadStatus status, const TextLookup& tr);
} // namespace DownloadStatusX

// A larger stored number dispatches first.
enum class DownloadPriority { low = -1, normal = 0, high = 1 };

QString toString(DownloadPriority priority);

namespace DownloadPriorityX {
int value(DownloadPriority priority);
// Numbers other than 1 and -1 read as `normal`.
DownloadPriority fromValue(int value);
QString displayLabelKey(DownloadPriority priority);
QString displayLabel(DownloadPriority priority, const TextLookup& tr);
} // namespace DownloadPriorityX

} // namespace korvel

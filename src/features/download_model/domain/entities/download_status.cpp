#include "features/download_model/domain/entities/download_status.h"

#include "core/utils/enum_names.h"
#include "features/download_model/domain/entities/status_families.h"

namespace korvel {
namespace {
constexpr EnumNameTable<DownloadStatus, 12> kStatusNames{
    "pending",    "queued", "downloading", "postProcessing", "merging",   "remuxing",
    "converting", "paused", "completed",   "failed",         "cancelled", "waitingForNetwork"};
} // namespace

QString toString(DownloadStatus status) { return enumName(kStatusNames, status); }

namespace DownloadStatusX {

DownloadStatus fromDbString(const QString& name)
{
    return enumFromName(kStatusNames, name).value_or(DownloadStatus::pending);
}

bool isActive(DownloadStatus status)
{
    return status == DownloadStatus::pending || status == DownloadStatus::queued
        || DownloadStatusFamily::occupiesSlot(status);
}

QString displayLabelKey(DownloadStatus status)
{
    const QString name = status == DownloadStatus::downloading ? QStringLiteral("active") : toString(status);
    return QStringLiteral("downloadStatus.") + name;
}

QString displayLabel(DownloadStatus status, const TextLookup& tr) { return tr(displayLabelKey(status)); }

} // namespace DownloadStatusX

QString toString(DownloadPriority priority)
{
    switch (priority) {
    case DownloadPriority::low:
        return QStringLiteral("low");
    case DownloadPriority::high:
        return QStringLiteral("high");
    case DownloadPriority::normal:
        break;
    }
    return QStringLiteral("normal");
}

namespace DownloadPriorityX {

int value(DownloadPriority priority) { return static_cast<int>(priority); }

DownloadPriority fromValue(int value)
{
    if (value == 1)
        return DownloadPriority::high;
    if (value == -1)
        return DownloadPriority::low;
    return DownloadPriority::normal;
}

QString displayLabelKey(DownloadPriority priority) { return QStringLiteral("downloadPriority.") + toString(priority); }

QString displayLabel(DownloadPriority priority, const TextLookup& tr) { return tr(displayLabelKey(priority)); }

} // namespace DownloadPriorityX
} // namespace korvel

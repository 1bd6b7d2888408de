#include "core/services/diagnostics/crash_signal_rules.h"

#include "core/update/app_version.h"

#include <QMap>
#include <algorithm>

namespace korvel {

bool fixOfferedFor(const CrashReceipt& receipt, const QString& runningVersion,
                   const std::optional<QString>& offeredVersion)
{
    if (!receipt.isOpen() || !receipt.fixOut())
        return false;
    if (appVersionAtLeast(runningVersion, receipt.fixedIn))
        return false;
    return offeredVersion && !offeredVersion->isEmpty() && appVersionAtLeast(*offeredVersion, receipt.fixedIn);
}

QList<Instant> fixBulletDates(const QList<CrashReceipt>& receipts, const QString& runningVersion,
                              const std::optional<QString>& offeredVersion)
{
    QMap<QString, Instant> latest;
    for (const CrashReceipt& receipt : receipts) {
        if (!fixOfferedFor(receipt, runningVersion, offeredVersion))
            continue;
        const QString key = receipt.groupId.isEmpty() ? receipt.crashId : receipt.groupId;
        if (!latest.contains(key) || receipt.at > latest.value(key))
            latest.insert(key, receipt.at);
    }
    QList<Instant> dates = latest.values();
    std::sort(dates.begin(), dates.end(), std::greater<>());
    return dates;
}

} // namespace korvel

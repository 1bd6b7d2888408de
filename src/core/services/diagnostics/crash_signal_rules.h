#pragma once

#include "core/services/diagnostics/crash_signals_records.h"

#include <QList>
#include <optional>

namespace korvel {

// Whether the offered update carries the fix of this open receipt while the
// running version does not.
bool fixOfferedFor(const CrashReceipt& receipt, const QString& runningVersion,
                   const std::optional<QString>& offeredVersion);

// The crash dates the update offer lists: per crash group the latest crash
// whose fix the offer carries, newest first.
QList<Instant> fixBulletDates(const QList<CrashReceipt>& receipts, const QString& runningVersion,
                              const std::optional<QString>& offeredVersion);

} // namespace korvel

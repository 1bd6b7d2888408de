#pragma once

#include "core/services/diagnostics/crash_signals_state.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace korvel {

// How far a fix has proven itself on this machine, over the versions at or
// above its fixed-in version.
struct HeldProgress {
    std::optional<Instant> since;
    std::optional<QString> sinceVersion;
    qint64 sessions = 0;
    bool allClean = true;
    qint64 completions = 0;

    // A week since the first such version ran, five clean sessions and three
    // completed downloads.
    bool heldAt(Instant now) const;

    static constexpr std::chrono::seconds minimumAge{604'800};
    static constexpr qint64 minimumSessions = 5;
    static constexpr qint64 minimumCompletions = 3;
};

// 90 days or more have passed since the receipt's crash.
bool receiptExpired(const CrashReceipt& receipt, Instant now);

// Whether the offered update carries the fix of this open receipt while the
// running version does not.
bool fixOfferedFor(const CrashReceipt& receipt, const QString& runningVersion,
                   const std::optional<QString>& offeredVersion);

// The receipts of the same crash group that a new crash on `version` proves
// not fixed; none without a group.
QList<CrashReceipt> againFor(const QList<CrashReceipt>& receipts, const QString& version, const QString& groupId);

HeldProgress heldProgress(const CrashSignalsState& state, const QString& fixedIn);

// The versions at or above the floor, in the given order.
QStringList versionsAtLeast(const QStringList& versions, const QString& floor);

// The crash dates the update offer lists: per crash group the latest crash
// whose fix the offer carries, newest first.
QList<Instant> fixBulletDates(const QList<CrashReceipt>& receipts, const QString& runningVersion,
                              const std::optional<QString>& offeredVersion);

// With consent, while some receipt is still followed.
bool statusCheckNeeded(const QList<CrashReceipt>& receipts, bool crashReportsEnabled);

} // namespace korvel

/*
 * Decides, without side effects, what receipts and local history say about a fix: offered, held,
 * failed again or expired. The controller passes in its state and the current time, then applies
 * the answers itself. Version comparisons all go through appVersionAtLeast, with a receipt's
 * fixedIn as the floor.
 */
#include "core/services/diagnostics/crash_signal_rules.h"

#include "core/update/app_version.h"

#include <QMap>
#include <algorithm>

namespace korvel {

// All conditions must hold together: eight days, six clean sessions and two completions are not
// enough. Without a first-seen date the answer is false.
bool HeldProgress::heldAt(Instant now) const
{
    return since && now - *since >= minimumAge && sessions >= minimumSessions && allClean
           && completions >= minimumCompletions;
}

// Age counts from the crash itself, not from when the backend accepted the report.
bool receiptExpired(const CrashReceipt& receipt, Instant now)
{
    return now - receipt.at >= std::chrono::days(90);
}

bool fixOfferedFor(const CrashReceipt& receipt, const QString& runningVersion,
                   const std::optional<QString>& offeredVersion)
{
    if (!receipt.isOpen() || !receipt.fixOut())
        return false;
    // Running 2.4.0 with a fix in 2.4.0 means the user already has it, so there is nothing to
    // offer.
    if (appVersionAtLeast(runningVersion, receipt.fixedIn))
        return false;
    return offeredVersion && !offeredVersion->isEmpty() && appVersionAtLeast(*offeredVersion, receipt.fixedIn);
}

QList<CrashReceipt> againFor(const QList<CrashReceipt>& receipts, const QString& version, const QString& groupId)
{
    QList<CrashReceipt> proven;
    if (groupId.isEmpty())
        return proven;
    for (const CrashReceipt& receipt : receipts) {
        // A receipt closed as regressed can still be proven wrong by a new crash; one closed for
        // another reason, such as held or again, is not matched a second time.
        const bool followed = !receipt.finalReason || *receipt.finalReason == ReceiptFinal::regressed;
        if (receipt.groupId == groupId && !receipt.fixedIn.isEmpty() && followed
            && appVersionAtLeast(version, receipt.fixedIn))
            proven.append(receipt);
    }
    return proven;
}

HeldProgress heldProgress(const CrashSignalsState& state, const QString& fixedIn)
{
    HeldProgress progress;
    for (auto it = state.firstSeen.cbegin(); it != state.firstSeen.cend(); ++it) {
        if (!appVersionAtLeast(it.key(), fixedIn))
            continue;
        // Picks the version seen first in time, which need not be the lowest: if 2.5.0 ran before
        // 2.4.1, the week counts from 2.5.0.
        if (!progress.since || it.value() < *progress.since) {
            progress.since = it.value();
            progress.sinceVersion = it.key();
        }
    }
    for (const SessionHistoryEntry& entry : state.sessions) {
        if (!appVersionAtLeast(entry.version, fixedIn))
            continue;
        ++progress.sessions;
        // One crashed or badly ended session clears this for good; replaced sessions count as
        // clean.
        progress.allClean = progress.allClean
                            && (entry.outcome == SessionOutcome::normal || entry.outcome == SessionOutcome::replaced);
    }
    for (auto it = state.completions.cbegin(); it != state.completions.cend(); ++it) {
        if (appVersionAtLeast(it.key(), fixedIn))
            progress.completions += it.value();
    }
    return progress;
}

QStringList versionsAtLeast(const QStringList& versions, const QString& floor)
{
    QStringList kept;
    std::copy_if(versions.begin(), versions.end(), std::back_inserter(kept),
                 [&floor](const QString& version) { return appVersionAtLeast(version, floor); });
    return kept;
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
    // The map is ordered by group key, so the dates still need sorting.
    QList<Instant> dates = latest.values();
    std::sort(dates.begin(), dates.end(), std::greater<>());
    return dates;
}

bool statusCheckNeeded(const QList<CrashReceipt>& receipts, bool crashReportsEnabled)
{
    return crashReportsEnabled
           && std::any_of(receipts.begin(), receipts.end(), [](const CrashReceipt& r) { return r.isOpen(); });
}

} // namespace korvel

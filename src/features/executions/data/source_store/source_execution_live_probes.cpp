/*
 * Hands out live-watch probes under a time-limited lease and stores their results.
 * claimDueLiveProbe marks one due item with an owner and attempt id and returns a claim; the
 * caller probes and passes that claim to completeLiveProbe, which writes only while both ids still
 * stand on the item. Completion clears the lease, sets the next probe time or ends the watch, and
 * then refreshes the session. earliestNextLiveProbeAt applies the same item and lease conditions
 * to tell when a claim can next succeed.
 */
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/executions/data/playlist_store/playlist_execution_tables.h"
#include "features/executions/data/source_store/source_execution_store.h"
#include "features/source_execution/domain/live_watch_cadence_policy.h"

namespace korvel {

using namespace PlaylistExecutionTables;

namespace {

// A claim made at 12:00:00 holds until 12:02:00; from that second on another caller may take the
// item.
constexpr qint64 kLeaseSeconds = 120;

// A live-watch item waiting for its next probe in an execution that may run.
const QString kWatchedItem = QStringLiteral(
    "i.trigger_kind = 'liveWatch' AND i.state = 'skeleton' AND i.next_probe_at IS NOT NULL"
    " AND s.control_intent = 'run' AND s.state NOT IN ")
    + kTerminalStates;
// Bound to now.
const QString kFreeLease = QStringLiteral(
    "(i.probe_lease_owner_id IS NULL OR i.probe_lease_owner_id = '' OR i.probe_lease_expires_at IS NULL"
    " OR i.probe_lease_expires_at <= ?)");

std::optional<QDateTime> probeTime(const SqlValue& value)
{
    return value.optDateTime();
}

} // namespace

// Returns nothing both when no item is due and when another caller took the chosen one first, so
// an empty result does not prove that the queue is empty.
std::optional<SourceLiveProbeClaim> SourceExecutionStore::claimDueLiveProbe(DatabaseSession& db, const QDateTime& now,
                                                                            const QString& attemptId,
                                                                            const QString& ownerId)
{
    auto& sql = db.connection();
    // The longest overdue item comes first; ties go to the older execution, then to the position
    // within it. The two bound times serve the due check and the lease check.
    const SqlRows rows = sql.select(
        QStringLiteral("SELECT i.execution_id, i.video_id, i.source_platform, i.canonical_media_id, i.canonical_url,"
                       " i.consecutive_probe_failures, i.consecutive_unchanged_probe_count, i.scheduled_start_at,"
                       " i.watch_deadline_at, i.archive_deadline_at"
                       " FROM playlist_execution_items i JOIN playlist_execution_sessions s ON s.id = i.execution_id"
                       " WHERE ")
            + kWatchedItem + QStringLiteral(" AND i.next_probe_at <= ? AND ") + kFreeLease
            + QStringLiteral(" ORDER BY i.next_probe_at, s.created_at, i.execution_id, i.position LIMIT 1"),
        {now, now});
    if (rows.empty())
        return std::nullopt;
    const SqlRow& row = rows.front();
    const QString executionId = row.at(0).toText();
    const QString videoId = row.at(1).toText();
    // The due and lease conditions are repeated because the item may have been claimed since it
    // was selected; the second claimant then changes no row. next_probe_at stays as it is, so if
    // the probe is never completed the item is due again as soon as the lease runs out.
    const qint64 changed = sql.write(
        TableChange::update, kItems,
        QStringLiteral("UPDATE playlist_execution_items SET probe_lease_owner_id = ?, probe_lease_expires_at = ?,"
                       " runtime_owner_id = ?, runtime_attempt_id = ?, runtime_claimed_at = ?, last_probe_at = ?,"
                       " updated_at = ? WHERE execution_id = ? AND video_id = ? AND trigger_kind = 'liveWatch'"
                       " AND next_probe_at IS NOT NULL AND next_probe_at <= ? AND (probe_lease_owner_id IS NULL"
                       " OR probe_lease_owner_id = '' OR probe_lease_expires_at IS NULL OR probe_lease_expires_at <= ?)"),
        {ownerId, now.addSecs(kLeaseSeconds), ownerId, attemptId, now, now, now, executionId, videoId, now, now});
    if (changed != 1)
        return std::nullopt;
    SourceLiveProbeClaim result;
    result.executionId = executionId;
    result.platform = VideoPlatformX::fromDbString(row.at(2).toText());
    const QString canonicalMediaId = row.at(3).isNull() ? QString() : row.at(3).toText();
    // Has to follow the same rule as the COALESCE in completeLiveProbe, or the result would not
    // find its item again. With an empty canonical id and video id 'v1', both sides yield 'v1'.
    result.mediaId = canonicalMediaId.isEmpty() ? videoId : canonicalMediaId;
    result.canonicalUrl = row.at(4).isNull() ? QString() : row.at(4).toText();
    result.ownerId = ownerId;
    result.attemptId = attemptId;
    result.consecutiveProbeFailures = row.at(5).isNull() ? 0 : row.at(5).toInt();
    result.consecutiveUnchangedProbeCount = row.at(6).isNull() ? 0 : row.at(6).toInt();
    result.scheduledStartAt = probeTime(row.at(7));
    result.watchDeadlineAt = probeTime(row.at(8));
    result.archiveDeadlineAt = probeTime(row.at(9));
    return result;
}

namespace {

QString itemStateFor(LiveWatchDecisionKind kind)
{
    switch (kind) {
    case LiveWatchDecisionKind::needsAttention:
        return QStringLiteral("needs_attention");
    case LiveWatchDecisionKind::missed:
        return QStringLiteral("missed");
    // An admitted item keeps the skeleton state too; what sets it apart is that completeLiveProbe
    // changes its trigger_kind to 'immediate'.
    case LiveWatchDecisionKind::admitDownload:
    case LiveWatchDecisionKind::scheduleProbe:
        break;
    }
    return QStringLiteral("skeleton");
}

} // namespace

// Returns false when the execution is gone, cancelled or ended, or when the claim no longer holds
// the item. The counters and deadlines build on the values captured in the claim, not on a fresh
// read.
bool SourceExecutionStore::completeLiveProbe(DatabaseSession& db, const SourceLiveProbeClaim& claim,
                                             const LiveWatchDecision& decision, const QDateTime& observedAt,
                                             const LiveProbeObservation& observation)
{
    const LiveProbeCounters counters = LiveWatchCadencePolicy::countersAfter(claim, observation);
    // The archive deadline is fixed by the first postLive observation, 86400 seconds (one day)
    // later. Further postLive probes find it in the claim and keep it; otherwise each probe would
    // push it back.
    const std::optional<QDateTime> archiveDeadline =
        observation.kind == LiveProbeObservationKind::postLive && !claim.archiveDeadlineAt
        ? std::optional(observedAt.addSecs(86400))
        : claim.archiveDeadlineAt;
    // A probe that reports no start time keeps the known one.
    const std::optional<QDateTime> scheduledStart =
        observation.scheduledStartAt ? observation.scheduledStartAt : claim.scheduledStartAt;
    return db.transaction([&] {
        auto& sql = db.connection();
        const SqlRows session = sql.select(
            QStringLiteral("SELECT state, control_intent FROM playlist_execution_sessions WHERE id = ?"),
            {claim.executionId});
        if (session.empty() || session.front().at(1).toText() == QLatin1String("cancel")
            || isTerminalSessionState(session.front().at(0).toText()))
            return false;
        // The probed media is the canonical id, or the video id where the item has none.
        const qint64 updated = sql.write(
            TableChange::update, kItems,
            QStringLiteral("UPDATE playlist_execution_items SET state = ?, trigger_kind = ?, live_status = ?,"
                           " scheduled_start_at = ?, next_probe_at = ?, consecutive_probe_failures = ?,"
                           " consecutive_unchanged_probe_count = ?, archive_deadline_at = ?, error_message = ?,"
                           " updated_at = ?, runtime_owner_id = NULL, runtime_attempt_id = NULL, runtime_claimed_at = NULL,"
                           " probe_lease_owner_id = NULL, probe_lease_expires_at = NULL"
                           " WHERE execution_id = ? AND COALESCE(NULLIF(canonical_media_id, ''), video_id) = ?"
                           " AND probe_lease_owner_id = ? AND runtime_attempt_id = ?"),
            {itemStateFor(decision.kind),
             decision.kind == LiveWatchDecisionKind::admitDownload ? QStringLiteral("immediate") : QStringLiteral("liveWatch"),
             wireValue(observation.kind), scheduledStart,
             decision.kind == LiveWatchDecisionKind::scheduleProbe ? decision.nextProbeAt : std::nullopt,
             counters.consecutiveFailures, counters.unchangedProbes, archiveDeadline, decision.reason, observedAt, claim.executionId, claim.mediaId, claim.ownerId,
             claim.attemptId});
        if (updated != 1)
            return false;
        // Runs after the item update and in the same transaction, because it derives the session
        // state from the items as they are stored now.
        refreshSessionAfterLiveProbe(db, claim.executionId, decision.reason, observedAt);
        return true;
    });
}

// Empty when no item is being watched. The result may lie in the past, which means that a probe is
// already due.
std::optional<QDateTime> SourceExecutionStore::earliestNextLiveProbeAt(DatabaseSession& db)
{
    const QDateTime now = db.now();
    auto& sql = db.connection();
    const SqlValue free = sql.scalar(QStringLiteral("SELECT MIN(i.next_probe_at) FROM playlist_execution_items i"
                                                    " JOIN playlist_execution_sessions s ON s.id = i.execution_id WHERE ")
                                         + kWatchedItem + QStringLiteral(" AND ") + kFreeLease,
                                     {now});
    // A leased item cannot be claimed before its lease ends, so its expiry counts instead of its
    // probe time. Using > here against <= in kFreeLease puts an item with a lease in exactly one
    // of the two queries.
    const SqlValue leased = sql.scalar(
        QStringLiteral("SELECT MIN(i.probe_lease_expires_at) FROM playlist_execution_items i"
                       " JOIN playlist_execution_sessions s ON s.id = i.execution_id WHERE ")
            + kWatchedItem
            + QStringLiteral(" AND i.probe_lease_owner_id IS NOT NULL AND i.probe_lease_owner_id <> ''"
                             " AND i.probe_lease_expires_at > ?"),
        {now});
    const std::optional<QDateTime> a = free.optDateTime();
    const std::optional<QDateTime> b = leased.optDateTime();
    // With a free item due at 10:05 and a lease ending at 10:02, the answer is 10:02. MIN over no
    // rows gives NULL, so either side may be absent.
    if (a && b)
        return *b <= *a ? b : a;
    return a ? a : b;
}

qint64 SourceExecutionStore::liveWorkRevision(DatabaseSession& db)
{
    return db.connection()
        .scalar(QStringLiteral("SELECT COUNT(i.video_id) FROM playlist_execution_items i"
                               " JOIN playlist_execution_sessions s ON s.id = i.execution_id"
                               " WHERE i.trigger_kind = 'liveWatch'"))
        .toInt();
}

} // namespace korvel

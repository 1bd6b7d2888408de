/*
 * Records pause, resume and cancel requests on a playlist execution's session row and corrects
 * that row when its downloads do not follow. Pause and resume are single conditional updates,
 * while cancelling also ends the items that have no download of their own yet. Afterwards the
 * outcome of the commands sent to the linked downloads comes back here: it sets or clears the
 * failure summary, or moves the session to the pause intent if stored download statuses still
 * contradict the request. These corrections read the session and write it inside one transaction,
 * so an outdated outcome is recognised before it overwrites a newer request.
 */
#include "features/executions/data/playlist_store/playlist_execution_session_reads.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/executions/data/playlist_store/playlist_execution_store.h"

#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"

namespace korvel::PlaylistExecutionStore {

namespace {

using Intent = PlaylistExecutionControlIntent;

// Joined to a WHERE clause, so the update itself passes over an ended session and no separate read
// is needed. A further ended state has to be added here too, or a session in it could still be
// paused or resumed.
const QString kNotTerminal =
    QStringLiteral("state NOT IN ('completed', 'completed_with_errors', 'needs_attention', 'cancelled', 'failed')");

// Whether a download's status contradicts a control that reached it.
bool refuses(Intent intent, const QString& status)
{
    // The status is compared with what the request should have led to: a pause is contradicted by
    // work still going on, a run by a download still held back.
    switch (intent) {
    case Intent::pause: {
        static const QStringList running{QStringLiteral("pending"), QStringLiteral("downloading"), QStringLiteral("postProcessing"),
                                         QStringLiteral("merging"), QStringLiteral("remuxing"), QStringLiteral("converting"),
                                         QStringLiteral("waitingForNetwork")};
        return running.contains(status);
    }
    // waitingForNetwork counts against run as well as pause, because such a download is neither
    // stopped nor making progress.
    case Intent::run:
        return status == QLatin1String("paused") || status == QLatin1String("waitingForNetwork");
    case Intent::cancel:
        break;
    }
    // Reached for cancel alone. The test is turned round here: whatever has not ended refuses,
    // including a status name unknown to this code, which the pause and run cases would let
    // through.
    return status != QLatin1String("completed") && status != QLatin1String("failed") && status != QLatin1String("cancelled");
}

// The refused downloads still linked to the execution that still contradict the control.
qint64 countRefusing(DatabaseSession& db, const QString& executionId, const QList<qint64>& refused, Intent intent)
{
    // Links are read at this moment, not when the command was sent, so a download unlinked since
    // then drops out. With refused ids 4, 4, 9 and links 4, 7, only 4 is looked up and the count
    // is at most 1.
    const QList<qint64> linked = getLinkedDownloadIds(db, executionId);
    QList<qint64> ids;
    for (const qint64 id : refused)
        if (linked.contains(id) && !ids.contains(id))
            ids << id;
    qint64 refusing = 0;
    for (const TableRow& row : DownloadSql::getDownloadsByIds(db, ids))
        refusing += refuses(intent, row.text(QStringLiteral("status"))) ? 1 : 0;
    return refusing;
}

qint64 writeSession(DatabaseSession& db, const QString& sql, const SqlArgs& args)
{
    return db.connection().write(TableChange::update, QStringLiteral("playlist_execution_sessions"), sql, args);
}

bool switchIntent(DatabaseSession& db, const QString& executionId, Intent from, Intent to)
{
    // The expected old intent is part of the condition, so two equal requests cannot both succeed:
    // the second pause finds 'pause' already stored, changes no row and returns false.
    return writeSession(db,
                        QStringLiteral("UPDATE playlist_execution_sessions SET control_intent = ?, updated_at = ?"
                                       " WHERE id = ? AND control_intent = ? AND ")
                            + kNotTerminal,
                        {toWireName(to), db.now(), executionId, toWireName(from)})
        == 1;
}

} // namespace

bool pauseExecution(DatabaseSession& db, const QString& executionId)
{
    return switchIntent(db, executionId, Intent::run, Intent::pause);
}

bool resumeExecution(DatabaseSession& db, const QString& executionId)
{
    return switchIntent(db, executionId, Intent::pause, Intent::run);
}

void cancelExecution(DatabaseSession& db, const QString& executionId)
{
    // Items and session change together, so no reader sees a cancelled session whose unlinked
    // items are still open.
    db.transaction([&] {
        const QDateTime now = db.now();
        // Only items without a download_id are ended here. Linked ones keep their state until
        // their downloads' own states are reconciled.
        db.connection().write(TableChange::update, QStringLiteral("playlist_execution_items"),
                              QStringLiteral("UPDATE playlist_execution_items SET state = 'cancelled', updated_at = ?"
                                             " WHERE execution_id = ? AND download_id IS NULL AND state NOT IN"
                                             " ('completed', 'failed', 'needs_attention', 'missed', 'skipped', 'cancelled')"),
                              {now, executionId});
        // This pair of state and intent is what retainRefusedCancellation looks for when downloads
        // turn out to refuse.
        writeSession(db,
                     QStringLiteral("UPDATE playlist_execution_sessions SET state = 'cancelled', control_intent = 'cancel',"
                                    " terminal_at = ?, updated_at = ? WHERE id = ?"),
                     {now, now, executionId});
    });
}

void recordControlOutcome(DatabaseSession& db, const QString& executionId, qint64 failedCount, qint64 succeededCount)
{
    db.transaction([&] {
        const auto session = readPlaylistExecutionSession(db, executionId);
        if (!session)
            return;
        const auto stored = PlaylistExecutionControlFailure::fromStoredSummary(session->errorSummary);
        std::optional<QString> summary;
        // Without failures, a stored control failure gives way to the summary it had replaced. A
        // summary that is no control failure stays untouched. This branch also applies to ended
        // sessions.
        if (failedCount < 1) {
            if (!stored)
                return;
            summary = stored->previousErrorSummary;
        } else {
            // A failure is recorded only while the pause still stands. If the user has resumed or
            // cancelled meanwhile, the outcome belongs to a request that no longer counts.
            if (isTerminal(session->state) || session->controlIntent != Intent::pause)
                return;
            summary = playlistExecutionFailureSummary(session->errorSummary, succeededCount, failedCount);
        }
        writeSession(db, QStringLiteral("UPDATE playlist_execution_sessions SET error_summary = ?, updated_at = ? WHERE id = ?"),
                     {summary, db.now(), executionId});
    });
}

bool recordLinkedControlRefusals(DatabaseSession& db, const QString& executionId, PlaylistExecutionControlIntent intent,
                                 const QList<qint64>& refusedDownloadIds, qint64 succeededCount)
{
    return db.transaction([&] {
        const auto session = readPlaylistExecutionSession(db, executionId);
        // An intent that differs from the stored one means a newer request has replaced the one
        // reported here. Refused cancellations go through retainRefusedCancellation, since their
        // session is already terminal.
        if (!session || isTerminal(session->state) || intent == Intent::cancel || intent != session->controlIntent)
            return false;
        // The count comes from stored statuses, not from the length of the list: of three refused
        // pauses, two that have paused since leave 1.
        const qint64 refusing = countRefusing(db, executionId, refusedDownloadIds, intent);
        if (refusing == 0)
            return false;
        // After a refused resume this takes the intent back to pause. After a refused pause the
        // intent stays as it was and only the summary is new.
        writeSession(db,
                     QStringLiteral("UPDATE playlist_execution_sessions SET control_intent = 'pause', error_summary = ?,"
                                    " updated_at = ? WHERE id = ?"),
                     {playlistExecutionFailureSummary(session->errorSummary, succeededCount, refusing), db.now(),
                      executionId});
        return true;
    });
}

bool retainRefusedCancellation(DatabaseSession& db, const QString& executionId, const QList<qint64>& refusedDownloadIds,
                               qint64 succeededCount)
{
    return db.transaction([&] {
        const auto session = readPlaylistExecutionSession(db, executionId);
        if (!session || session->state != State::cancelled || session->controlIntent != Intent::cancel)
            return false;
        const qint64 refusing = countRefusing(db, executionId, refusedDownloadIds, Intent::cancel);
        if (refusing == 0)
            return false;
        // The session is reopened under the pause intent and loses its end time. Only the session
        // row changes, so items that cancelExecution ended remain cancelled.
        return writeSession(db,
                            QStringLiteral("UPDATE playlist_execution_sessions SET state = 'active', control_intent = 'pause',"
                                           " error_summary = ?, terminal_at = NULL, updated_at = ? WHERE id = ?"
                                           " AND state = 'cancelled' AND control_intent = 'cancel'"),
                            {playlistExecutionFailureSummary(session->errorSummary, succeededCount, refusing), db.now(),
                             executionId})
            == 1;
    });
}

PlaylistExecutionCancellationSummary getCancellationSummary(DatabaseSession& db, const QString& executionId)
{
    // The three numbers are all items, completed items and items not yet ended. Five items with
    // two completed, one failed and two queued give 5, 2, 2; the failed one shows in the total
    // alone. SUM over no rows is NULL, hence the COALESCE.
    const SqlRows rows = db.connection().select(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CASE WHEN state = 'completed' THEN 1 ELSE 0 END), 0),"
                       " COALESCE(SUM(CASE WHEN state NOT IN ('completed', 'failed', 'needs_attention', 'missed',"
                       " 'skipped', 'cancelled') THEN 1 ELSE 0 END), 0)"
                       " FROM playlist_execution_items WHERE execution_id = ?"),
        {executionId});
    // An aggregate without GROUP BY returns one row even for an unknown execution, so front() is
    // valid and the result is 0, 0, 0.
    const SqlRow& row = rows.front();
    return {row.at(0).toInt(), row.at(1).toInt(), row.at(2).toInt()};
}

} // namespace korvel::PlaylistExecutionStore

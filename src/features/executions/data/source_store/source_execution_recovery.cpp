/*
 * Repairs executions whose worker process ended in the middle of its work, and derives a session's
 * state from its items. recoverAbandonedPreparation does everything in one transaction: it
 * releases or parks the items, settles those whose downloads have ended, and collects the affected
 * executions in a touched list. Only then does it recompute these sessions, since
 * refreshSessionAfterLiveProbe reads the items as stored. The same refresh also runs after each
 * completed live probe.
 */
#include "features/executions/data/source_store/source_execution_store.h"

#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/executions/data/playlist_store/playlist_execution_item_rows.h"
#include "features/executions/data/playlist_store/playlist_execution_store.h"
#include "features/executions/data/playlist_store/playlist_execution_tables.h"
#include "features/source_execution/domain/live_watch_cadence_policy.h"

#include <algorithm>

namespace korvel {

using namespace PlaylistExecutionTables;

namespace {

const QString kRepeatedDeath = QStringLiteral("repeated_abnormal_termination");
// An item is retried after its first and second abnormal end; the third parks it in
// needs_attention.
constexpr qint64 kParkedAfterDeaths = 3;

// A copy of the item columns taken at read time. Later steps may already have changed the row, so
// the updates repeat the conditions they depend on.
struct RecoveryItem {
    QString executionId;
    QString videoId;
    QString state;
    std::optional<QString> errorMessage;
    std::optional<QString> owner;
    std::optional<qint64> downloadId;
    QList<qint64> downloadIds;
    qint64 deaths = 0;
    QString mediaKey;
};

// The where text goes into the SQL without the WHERE keyword; values belong in args.
std::vector<RecoveryItem> recoveryItems(DatabaseSession& db, const QString& where, const SqlArgs& args = {})
{
    std::vector<RecoveryItem> items;
    for (const TableRow& row : db.rows(kItems, QStringLiteral("WHERE ") + where, args)) {
        RecoveryItem item;
        item.executionId = row.text(QStringLiteral("execution_id"));
        item.videoId = row.text(QStringLiteral("video_id"));
        item.state = row.text(QStringLiteral("state"));
        item.errorMessage = row.optText(QStringLiteral("error_message"));
        item.owner = row.optText(QStringLiteral("runtime_owner_id"));
        item.downloadId = row.optInteger(QStringLiteral("download_id"));
        item.downloadIds = PlaylistExecutionItemRows::linkedDownloadIds(item.downloadId,
                                                                        row.optText(QStringLiteral("download_ids_json")));
        item.deaths = row.integer(QStringLiteral("abnormal_death_count"));
        item.mediaKey = row.optText(QStringLiteral("canonical_media_id")).value_or(item.videoId);
        items.push_back(std::move(item));
    }
    return items;
}

bool isTerminalItemState(const QString& state)
{
    static const QStringList terminal{QStringLiteral("completed"), QStringLiteral("failed"),
                                      QStringLiteral("needs_attention"), QStringLiteral("missed"),
                                      QStringLiteral("skipped"), QStringLiteral("cancelled")};
    return terminal.contains(state);
}

// Expects at least one item, all in terminal states. needs_attention outranks everything else. One
// completed and one cancelled item give completed_with_errors, a cancelled item alone gives
// failed, and skipped items alone give completed.
QString deriveTerminalSessionState(const std::vector<RecoveryItem>& items)
{
    const auto any = [&items](std::initializer_list<const char*> states) {
        return std::any_of(items.cbegin(), items.cend(), [&states](const RecoveryItem& item) {
            return std::any_of(states.begin(), states.end(), [&item](const char* s) { return item.state == QLatin1String(s); });
        });
    };
    if (any({"needs_attention"}))
        return QStringLiteral("needs_attention");
    const bool failure = any({"failed", "missed", "cancelled"});
    if (!failure)
        return QStringLiteral("completed");
    return any({"completed", "skipped"}) ? QStringLiteral("completed_with_errors") : QStringLiteral("failed");
}

// Picks the message of the most serious state first and, within a state, the first item that has a
// non-blank one. The fallback is returned when no such message exists, even if no item failed, so
// callers pass one only when it fits.
std::optional<QString> aggregateTerminalError(const std::vector<RecoveryItem>& items, const std::optional<QString>& fallback)
{
    for (const char* state : {"needs_attention", "failed", "missed"})
        for (const RecoveryItem& item : items)
            if (item.state == QLatin1String(state) && item.errorMessage && !item.errorMessage->trimmed().isEmpty())
                return item.errorMessage->trimmed();
    return fallback;
}

// Keeps each execution once, so that it is refreshed once however many of its items changed.
void noteTouched(QStringList& touched, const QString& executionId)
{
    if (!touched.contains(executionId))
        touched << executionId;
}

// Live downloads that a dead process admitted but that never got data.
void recoverStarvedLiveDownloads(DatabaseSession& db, const QDateTime& now, QStringList& touched)
{
    auto& sql = db.connection();
    for (const RecoveryItem& item : recoveryItems(db, QStringLiteral("download_id IS NOT NULL AND live_status = 'is_live'"
                                                                     " AND state IN ('queued', 'downloading')"))) {
        const auto session = PlaylistExecutionStore::getSession(db, item.executionId);
        if (!session || session->controlIntent == PlaylistExecutionControlIntent::cancel || isTerminal(session->state))
            continue;
        // The query selected only rows with a download_id, so the optional is set here.
        const std::optional<TableRow> download = DownloadSql::getDownloadById(db, *item.downloadId);
        const QStringList waiting{QStringLiteral("pending"), QStringLiteral("queued"), QStringLiteral("downloading")};
        // A download that has received data is not starved and keeps its state, as does one with
        // any status outside this list.
        if (!download || download->integer(QStringLiteral("downloaded_bytes")) > 0
            || !waiting.contains(download->text(QStringLiteral("status"))))
            continue;
        // With a stored count of 1 this is the second death: the item returns to skeleton with a
        // new probe time. With a stored count of 2 it reaches 3 and is parked, with next_probe_at
        // NULL so that no probe picks it up.
        const qint64 deaths = item.deaths + 1;
        const bool parked = deaths >= kParkedAfterDeaths;
        const qint64 changed = sql.write(
            TableChange::update, kItems,
            QStringLiteral("UPDATE playlist_execution_items SET state = ?, abnormal_death_count = ?, trigger_kind = 'liveWatch',"
                           " next_probe_at = ?, runtime_owner_id = NULL, runtime_attempt_id = NULL, runtime_claimed_at = NULL,"
                           " probe_lease_owner_id = NULL, probe_lease_expires_at = NULL, archive_fallback_state = ?,"
                           " error_message = ?, updated_at = ? WHERE execution_id = ? AND video_id = ? AND download_id = ?"
                           " AND state IN ('queued', 'downloading')"),
            {parked ? QStringLiteral("needs_attention") : QStringLiteral("skeleton"), deaths,
             parked ? SqlValue() : SqlValue(LiveWatchCadencePolicy::startupGraceRetryAt(item.mediaKey, now)),
             parked ? QStringLiteral("startup_kill_needs_attention") : QStringLiteral("startup_kill_recovery"),
             parked ? SqlValue(kRepeatedDeath) : SqlValue(), now, item.executionId, item.videoId, *item.downloadId});
        // The update requires the item to be queued or downloading still. If it is not, neither
        // the download nor the session is touched.
        if (changed != 1)
            continue;
        noteTouched(touched, item.executionId);
        // A parked item leaves its reason on the download as well; a retry passes no error.
        DownloadSql::pauseForLiveRetry(
            db, *item.downloadId,
            parked ? std::optional(DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::unknown, kRepeatedDeath)) : std::nullopt,
            now);
        // The item will be watched again, so an old notification document and end time no longer
        // apply. A parked item leaves the session to the refresh at the end of the recovery.
        if (!parked)
            sql.write(TableChange::update, kSessions,
                      QStringLiteral("UPDATE playlist_execution_sessions SET state = CASE WHEN control_intent = 'pause'"
                                     " THEN state ELSE 'active' END, notification_state_json = NULL, terminal_at = NULL,"
                                     " updated_at = ? WHERE id = ?"),
                      {now, item.executionId});
    }
}

// Items whose downloads ended while nobody followed them.
void settleUnobservedItems(DatabaseSession& db, const QDateTime& now, QStringList& touched)
{
    auto& sql = db.connection();
    for (const RecoveryItem& item :
         recoveryItems(db, QStringLiteral("state IN ('queued', 'downloading', 'post_processing')"))) {
        const auto session = PlaylistExecutionStore::getSession(db, item.executionId);
        if (!session || isTerminal(session->state))
            continue;
        QStringList statuses;
        for (const TableRow& row : DownloadSql::getDownloadsByIds(db, item.downloadIds))
            statuses << row.text(QStringLiteral("status"));
        const QStringList ended{QStringLiteral("completed"), QStringLiteral("failed"), QStringLiteral("cancelled")};
        // One download that has not ended is enough to leave the item as it is. An empty list
        // passes this check and ends as failed below.
        if (std::any_of(statuses.cbegin(), statuses.cend(), [&ended](const QString& s) { return !ended.contains(s); }))
            continue;
        QString next = QStringLiteral("failed");
        // Completed requires every linked download to be found and completed. With ids 1 and 2 but
        // only a completed row for 1, the sizes 1 and 2 differ and the item fails. One completed
        // and one cancelled download give cancelled.
        if (statuses.size() == item.downloadIds.size() && !statuses.contains(QStringLiteral("failed"))) {
            if (statuses.contains(QStringLiteral("cancelled")))
                next = QStringLiteral("cancelled");
            else if (!statuses.isEmpty())
                next = QStringLiteral("completed");
        }
        const bool failed = next == QLatin1String("failed");
        // Only a failure overwrites error_message; the other outcomes keep what is stored there.
        sql.write(TableChange::update, kItems,
                  QStringLiteral("UPDATE playlist_execution_items SET state = ?, runtime_owner_id = NULL,"
                                 " runtime_attempt_id = NULL, runtime_claimed_at = NULL,")
                      + (failed ? QStringLiteral(" error_message = 'interrupted_before_completion',") : QString())
                      + QStringLiteral(" updated_at = ? WHERE execution_id = ? AND video_id = ?"),
                  {next, now, item.executionId, item.videoId});
        noteTouched(touched, item.executionId);
    }
}

} // namespace

// Clears runtime owners without checking whether they are still active, so it must run only while
// no worker holds a claim. Otherwise running work would lose its items and be counted as an
// abnormal end.
SourceExecutionRecoveryResult SourceExecutionStore::recoverAbandonedPreparation(DatabaseSession& db)
{
    return db.transaction([&db] {
        auto& sql = db.connection();
        const QDateTime now = db.now();
        QStringList touched;
        // Both lists require a runtime owner, so the owner can be dereferenced below. They are
        // read before any step changes the items.
        const std::vector<RecoveryItem> preparing = recoveryItems(
            db, QStringLiteral("runtime_owner_id IS NOT NULL AND download_id IS NULL AND state IN ('enriching', 'extracting')"));
        const std::vector<RecoveryItem> watching =
            recoveryItems(db, QStringLiteral("trigger_kind = 'liveWatch' AND runtime_owner_id IS NOT NULL"));

        recoverStarvedLiveDownloads(db, now, touched);
        for (const RecoveryItem& item : preparing) {
            // Counts deaths by the same limit as starved downloads, but sets no probe time, since
            // these items have no download yet.
            const qint64 deaths = item.deaths + 1;
            const bool parked = deaths >= kParkedAfterDeaths;
            sql.write(TableChange::update, kItems,
                      QStringLiteral("UPDATE playlist_execution_items SET state = ?, abnormal_death_count = ?,"
                                     " runtime_owner_id = NULL, runtime_attempt_id = NULL, runtime_claimed_at = NULL,"
                                     " error_message = ?, updated_at = ? WHERE execution_id = ? AND video_id = ?"
                                     " AND runtime_owner_id = ?"),
                      {parked ? QStringLiteral("needs_attention") : QStringLiteral("skeleton"), deaths,
                       parked ? SqlValue(kRepeatedDeath) : SqlValue(), now, item.executionId, item.videoId, *item.owner});
            noteTouched(touched, item.executionId);
        }
        // An interrupted probe is not counted as a death, and next_probe_at stays, so the item can
        // be claimed again without waiting for its lease to run out. The owner condition skips
        // rows that an earlier step has already released.
        for (const RecoveryItem& item : watching)
            sql.write(TableChange::update, kItems,
                      QStringLiteral("UPDATE playlist_execution_items SET runtime_owner_id = NULL, runtime_attempt_id = NULL,"
                                     " runtime_claimed_at = NULL, probe_lease_owner_id = NULL, probe_lease_expires_at = NULL,"
                                     " updated_at = ? WHERE execution_id = ? AND video_id = ? AND runtime_owner_id = ?"),
                      {now, item.executionId, item.videoId, *item.owner});
        settleUnobservedItems(db, now, touched);
        sql.write(TableChange::update, kSessions,
                  QStringLiteral("UPDATE playlist_execution_sessions SET runtime_owner_id = NULL, runtime_claimed_at = NULL,"
                                 " updated_at = ? WHERE runtime_owner_id IS NOT NULL"),
                  {now});
        // Has to follow all item updates, because the session state is computed from the stored
        // rows.
        for (const QString& id : touched) {
            const std::vector<RecoveryItem> items = recoveryItems(db, QStringLiteral("execution_id = ?"), {id});
            // The fallback error is passed only if an item ended badly. Without this check, an
            // execution whose items all completed would be given an error summary.
            const bool troubled = std::any_of(items.cbegin(), items.cend(), [](const RecoveryItem& item) {
                return QStringList{QStringLiteral("failed"), QStringLiteral("missed"), QStringLiteral("cancelled"),
                                   QStringLiteral("needs_attention")}
                    .contains(item.state);
            });
            refreshSessionAfterLiveProbe(db, id, troubled ? std::optional(kRepeatedDeath) : std::nullopt, now);
        }
        // Comes after the refresh so that sessions which have just reached a terminal state are
        // left out. The others start their interrupted organization again.
        sql.write(TableChange::update, kSessions,
                  QStringLiteral("UPDATE playlist_execution_sessions SET organization_state = 'pending', updated_at = ?"
                                 " WHERE control_intent = 'run' AND organization_state = 'preparing' AND state NOT IN"
                                 " ('completed', 'completed_with_errors', 'needs_attention', 'cancelled', 'failed')"),
                  {now});
        return SourceExecutionRecoveryResult{};
    });
}

// Does nothing for an execution without items. While at least one item is unfinished the session
// becomes active, with its error summary and end time cleared; once all have ended it gets the
// derived state, a summary and the end time.
void SourceExecutionStore::refreshSessionAfterLiveProbe(DatabaseSession& db, const QString& executionId,
                                                        const std::optional<QString>& fallbackError,
                                                        const QDateTime& at)
{
    const std::vector<RecoveryItem> items = recoveryItems(db, QStringLiteral("execution_id = ?"), {executionId});
    if (items.empty())
        return;
    const bool ended = std::all_of(items.cbegin(), items.cend(),
                                   [](const RecoveryItem& item) { return isTerminalItemState(item.state); });
    // The condition leaves cancelled and already ended sessions alone, so a late refresh can
    // neither reopen them nor move their end time.
    db.connection().write(
        TableChange::update, kSessions,
        QStringLiteral("UPDATE playlist_execution_sessions SET state = ?, error_summary = ?, terminal_at = ?, updated_at = ?"
                       " WHERE id = ? AND control_intent <> 'cancel' AND state NOT IN ('completed',"
                       " 'completed_with_errors', 'needs_attention', 'cancelled', 'failed')"),
        {ended ? deriveTerminalSessionState(items) : QStringLiteral("active"),
         ended ? SqlValue(aggregateTerminalError(items, fallbackError)) : SqlValue(), ended ? SqlValue(at) : SqlValue(), at,
         executionId});
}

} // namespace korvel

/*
 * Carries a playlist run through preparation by rewriting two tables, one for sessions and one for
 * items. accept inserts the session as enumerating; materializeItems then adds the items and moves
 * it to preparing, or failEnumeration ends it. Skeleton items are taken through
 * claimNextForPreparation, filled by updatePreview and released by updateItemState, and
 * finalizePreparation derives the session state from the item states. The owner and attempt ids
 * stored by a claim are what later item writes can be matched against. Functions that read before
 * they write do both in one transaction.
 */
#include "features/executions/data/playlist_store/playlist_execution_rows.h"
#include "features/executions/data/playlist_store/playlist_execution_item_rows.h"
#include "features/executions/data/playlist_store/playlist_execution_session_reads.h"
#include "features/executions/data/playlist_store/playlist_execution_store.h"
#include "features/executions/data/playlist_store/playlist_execution_tables.h"

#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"

#include <QStringList>
#include <algorithm>
#include <stdexcept>

namespace korvel::PlaylistExecutionStore {

using namespace PlaylistExecutionTables;

namespace {

// Each row binds 11 parameters, so a full batch binds 2750. SQLite caps the parameters of one
// statement, so a larger batch or more columns must stay under that cap.
constexpr int kItemInsertBatch = 250;

qint64 writeSessions(DatabaseSession& db, const QString& sql, const SqlArgs& args)
{
    return db.connection().write(TableChange::update, kSessions, sql, args);
}

// The changed-row count is the success signal: updatePreview, updateItemState and the claim expect
// exactly 1, while resumeAwaitingChoice only needs more than zero.
qint64 writeItems(DatabaseSession& db, const QString& sql, const SqlArgs& args)
{
    return db.connection().write(TableChange::update, kItems, sql, args);
}

// The claim columns a preparation write is bound to, when given.
QString claimCondition(const std::optional<QString>& owner, const std::optional<QString>& attempt, SqlArgs& args)
{
    // Clause and argument are appended together, so the placeholders line up only if the result
    // ends the statement and args already holds every earlier value. With neither id given, the
    // write is not tied to a claim.
    QString condition;
    if (owner) {
        condition += QStringLiteral(" AND runtime_owner_id = ?");
        args.push_back(*owner);
    }
    if (attempt) {
        condition += QStringLiteral(" AND runtime_attempt_id = ?");
        args.push_back(*attempt);
    }
    return condition;
}

void insertSeedBatch(DatabaseSession& db, const QString& executionId, const QList<PlaylistExecutionItemSeed>& seeds,
                     const QDateTime& now)
{
    QStringList rows;
    SqlArgs args;
    for (const PlaylistExecutionItemSeed& seed : seeds) {
        rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Bound by position, so the order must follow the column list below. An unavailable seed
        // is stored as skipped, so claimNextForPreparation, which selects skeleton, passes over
        // it.
        args.insert(args.end(),
                    {executionId, seed.videoId, seed.canonicalUrl, seed.position,
                     toWireName(seed.unavailable ? ItemState::skipped : ItemState::skeleton), seed.title, seed.author,
                     seed.thumbnail, seed.flatMetadataJson, now, now});
    }
    db.connection().write(TableChange::insert, kItems,
                          QStringLiteral("INSERT INTO playlist_execution_items (execution_id, video_id, canonical_url,"
                                         " position, state, title, author, thumbnail, flat_metadata_json, created_at,"
                                         " updated_at) VALUES ")
                              + rows.join(QStringLiteral(", ")),
                          args);
}

QList<ItemState> itemStates(DatabaseSession& db, const QString& executionId)
{
    QList<ItemState> states;
    for (const SqlRow& row : db.connection().select(
             QStringLiteral("SELECT state FROM playlist_execution_items WHERE execution_id = ?"), {executionId}))
        states << playlistExecutionItemStateFromWire(row.at(0).toText());
    return states;
}

} // namespace

void accept(DatabaseSession& db, const PlaylistExecutionCommand& c)
{
    const QDateTime now = db.now();
    // batch_submission_id is a literal NULL, so 23 columns take 22 bound values; a new column
    // needs its placeholder and its argument at the same position.
    db.connection().write(
        TableChange::insert, kSessions,
        QStringLiteral("INSERT INTO playlist_execution_sessions (id, source_playlist_id, source_url, title, thumbnail,"
                       " uploader, reported_total, state, selection_mode, selected_video_ids_json,"
                       " excluded_video_ids_json, default_preset_json, preset_by_video_id_json, create_folder,"
                       " create_player_playlist, resolved_collection_id, resolved_player_playlist_id, destination_path,"
                       " requested_collection_name, requested_player_playlist_name, batch_submission_id, created_at,"
                       " updated_at)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)"),
        {c.executionId, c.sourcePlaylistId, c.sourceUrl, c.title, c.thumbnail, c.uploader, c.reportedTotal,
         toWireName(State::enumerating), toWireName(c.selectionMode),
         PlaylistExecutionRows::encodeIdList(c.selectedVideoIds), PlaylistExecutionRows::encodeIdList(c.excludedVideoIds),
         c.defaultPresetJson, c.presetByVideoIdJson, c.createFolder, c.createPlayerPlaylist, c.resolvedCollectionId,
         c.resolvedPlayerPlaylistId, c.destinationPath, c.requestedCollectionName, c.requestedPlayerPlaylistName, now, now});
}

// Inserts the rows and moves the session to preparing in one transaction, so neither appears
// without the other. Returns false, writing nothing, when the session is gone, has left
// enumerating, or its control intent is not run.
bool materializeItems(DatabaseSession& db, const QString& executionId, const QList<PlaylistExecutionItemSeed>& seeds,
                      qint64 enumerationWarningCount)
{
    return db.transaction([&] {
        const auto session = readPlaylistExecutionSession(db, executionId);
        if (!session || session->state != State::enumerating
            || session->controlIntent != PlaylistExecutionControlIntent::run)
            return false;
        if (countItems(db, executionId) > 0)
            throw std::logic_error("playlist_execution_already_materialized");
        const QDateTime now = db.now();
        // mid shortens the last slice: 600 seeds give batches of 250, 250 and 100. No seeds means
        // no insert, yet the session still moves to preparing with resolved_total 0, and
        // finalizePreparation then turns it into failed.
        for (qsizetype start = 0; start < seeds.size(); start += kItemInsertBatch)
            insertSeedBatch(db, executionId, seeds.mid(start, kItemInsertBatch), now);
        writeSessions(db,
                      QStringLiteral("UPDATE playlist_execution_sessions SET resolved_total = ?, state = ?,"
                                     " enumeration_warning_count = ?, error_summary = NULL, updated_at = ? WHERE id = ?"),
                      {qint64(seeds.size()), toWireName(State::preparing), enumerationWarningCount, now, executionId});
        return true;
    });
}

qint64 countItems(DatabaseSession& db, const QString& executionId)
{
    return db.connection()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM playlist_execution_items WHERE execution_id = ?"), {executionId})
        .toInt();
}

// Hands out the eligible item with the lowest position, marked enriching and stamped with its
// owner and attempt. An empty result does not tell the reasons apart: no session, an intent other
// than run, a session needing attention or already terminal, or nothing left to claim.
std::optional<PlaylistExecutionItem> claimNextForPreparation(DatabaseSession& db, const QString& executionId,
                                                             const QString& runtimeAttemptId,
                                                             const QString& runtimeOwnerId)
{
    if (runtimeAttemptId.trimmed().isEmpty() || runtimeOwnerId.trimmed().isEmpty())
        throw std::invalid_argument("runtimeOwnerId and runtimeAttemptId must be supplied together");
    return db.transaction([&]() -> std::optional<PlaylistExecutionItem> {
        const auto session = readPlaylistExecutionSession(db, executionId);
        if (!session || session->controlIntent != PlaylistExecutionControlIntent::run
            || session->organizationState == QLatin1String("needs_attention") || isTerminal(session->state))
            return std::nullopt;
        // One predicate serves both the SELECT and the UPDATE, so the update rechecks exactly what
        // made the item eligible. Items with another trigger kind, such as liveWatch, are not
        // picked here.
        const QString claimable = QStringLiteral(
            "execution_id = ? AND state = 'skeleton' AND (trigger_kind IS NULL OR trigger_kind = 'immediate')"
            " AND runtime_owner_id IS NULL");
        const std::vector<TableRow> found =
            db.rows(kItems, QStringLiteral("WHERE ") + claimable + QStringLiteral(" ORDER BY position ASC LIMIT 1"),
                    {executionId});
        if (found.empty())
            return std::nullopt;
        PlaylistExecutionItem item = PlaylistExecutionItemRows::toItem(found.front());
        const qint64 attempts = found.front().integer(QStringLiteral("attempt_count")) + 1;
        const QDateTime now = db.now();
        // Placeholders run through SET, then the predicate, then video_id, which is why
        // executionId follows the two timestamps.
        const qint64 changed = writeItems(
            db,
            QStringLiteral("UPDATE playlist_execution_items SET state = 'enriching', attempt_count = ?,"
                           " runtime_owner_id = ?, runtime_attempt_id = ?, runtime_claimed_at = ?, error_message = NULL,"
                           " updated_at = ? WHERE ")
                + claimable + QStringLiteral(" AND video_id = ?"),
            {attempts, runtimeOwnerId, runtimeAttemptId, now, now, executionId, item.videoId});
        if (changed != 1)
            return std::nullopt;
        // The item was read before the update, so the claim is copied into it by hand;
        // deferPausedPreparation later matches these two ids against the row.
        item.state = ItemState::enriching;
        item.runtimeOwnerId = runtimeOwnerId;
        item.runtimeAttemptId = runtimeAttemptId;
        return item;
    });
}

qint64 countMaterializedInFlight(DatabaseSession& db, const QString& executionId)
{
    return db.connection()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM playlist_execution_items WHERE execution_id = ?"
                               " AND download_id IS NOT NULL AND state IN ('queued', 'downloading', 'post_processing')"),
                {executionId})
        .toInt();
}

// Stores the preview and moves the item to extracting without releasing its claim. The three texts
// are assigned unconditionally, so leaving one out does not keep the stored value. Returns false
// when no row matched, for instance because another attempt now holds the item.
bool updatePreview(DatabaseSession& db, const QString& executionId, const QString& videoId,
                   const std::optional<QString>& title, const std::optional<QString>& thumbnail,
                   const std::optional<QString>& author, const std::optional<QString>& runtimeOwnerId,
                   const std::optional<QString>& runtimeAttemptId)
{
    SqlArgs args{title, author, thumbnail, db.now(), executionId, videoId};
    const QString claim = claimCondition(runtimeOwnerId, runtimeAttemptId, args);
    return writeItems(db,
                      QStringLiteral("UPDATE playlist_execution_items SET state = 'extracting', title = ?, author = ?,"
                                     " thumbnail = ?, updated_at = ? WHERE execution_id = ? AND video_id = ?")
                          + claim,
                      args)
        == 1;
}

// Releases the claim and, when a state is given, sets it together with the error message. Without
// a state both columns stay as they are and errorMessage is ignored. WHERE sees the values from
// before the update, so one statement can check the claim and clear it.
bool updateItemState(DatabaseSession& db, const QString& executionId, const QString& videoId,
                     std::optional<ItemState> state, const std::optional<QString>& errorMessage,
                     const std::optional<QString>& runtimeOwnerId, const std::optional<QString>& runtimeAttemptId)
{
    SqlArgs args;
    QString set;
    if (state) {
        set = QStringLiteral("state = ?, error_message = ?, ");
        args = {toWireName(*state), errorMessage};
    }
    args.insert(args.end(), {db.now(), executionId, videoId});
    const QString claim = claimCondition(runtimeOwnerId, runtimeAttemptId, args);
    return writeItems(db,
                      QStringLiteral("UPDATE playlist_execution_items SET ") + set
                          + QStringLiteral("runtime_owner_id = NULL, runtime_attempt_id = NULL, runtime_claimed_at = NULL,"
                                           " updated_at = ? WHERE execution_id = ? AND video_id = ?")
                          + claim,
                      args)
        == 1;
}

// Puts an item back to skeleton with its claim cleared, the form claimNextForPreparation looks for
// once the intent is run again. attempt_count keeps the increment from the claim.
bool deferPausedPreparation(DatabaseSession& db, const PlaylistExecutionItem& item)
{
    return db.transaction([&] {
        const auto session = readPlaylistExecutionSession(db, item.executionId);
        if (!session || isTerminal(session->state))
            return false;
        return updateItemState(db, item.executionId, item.videoId, ItemState::skeleton, std::nullopt,
                               item.runtimeOwnerId, item.runtimeAttemptId);
    });
}

// The order of the tests decides the result. needsAttention outranks the rest; without failed,
// missed or cancelled items the run is completed, so completed plus skipped gives completed.
// Completed plus cancelled gives completedWithErrors, and skipped plus failed gives failed because
// nothing completed.
State deriveTerminalExecutionState(const QList<ItemState>& states)
{
    const auto any = [&states](ItemState a, ItemState b = ItemState::needsAttention, ItemState c = ItemState::needsAttention) {
        return std::any_of(states.cbegin(), states.cend(), [&](ItemState s) { return s == a || s == b || s == c; });
    };
    if (any(ItemState::needsAttention))
        return State::needsAttention;
    const bool problem = any(ItemState::failed, ItemState::missed, ItemState::cancelled);
    if (!problem)
        return State::completed;
    return any(ItemState::completed) ? State::completedWithErrors : State::failed;
}

void finalizePreparation(DatabaseSession& db, const QString& executionId)
{
    db.transaction([&] {
        const auto session = readPlaylistExecutionSession(db, executionId);
        if (!session || isTerminal(session->state))
            return;
        const QList<ItemState> states = itemStates(db, executionId);
        const QDateTime now = db.now();
        // An empty list must be handled before the tests below: all_of is true for it and
        // deriveTerminalExecutionState would return completed.
        if (states.isEmpty()) {
            writeSessions(db,
                          QStringLiteral("UPDATE playlist_execution_sessions SET state = 'failed', error_summary = ?,"
                                         " updated_at = ?, terminal_at = ? WHERE id = ?"),
                          {QStringLiteral("playlist_contains_no_downloadable_items"), now, now, executionId});
            return;
        }
        // A single item awaiting a choice outweighs all others. A terminal state is derived only
        // when every item is terminal; otherwise the session becomes active.
        State next = State::active;
        if (states.contains(ItemState::awaitingChoice))
            next = State::awaitingChoice;
        else if (std::all_of(states.cbegin(), states.cend(), [](ItemState s) { return isTerminal(s); }))
            next = deriveTerminalExecutionState(states);
        writeSessions(db,
                      QStringLiteral("UPDATE playlist_execution_sessions SET state = ?, updated_at = ?, terminal_at = ?"
                                     " WHERE id = ?"),
                      {toWireName(next), now, isTerminal(next) ? SqlValue(now) : SqlValue(), executionId});
    });
}

// Sets the state without checking the current one, so callers decide whether the move is allowed.
// The session is read only for its error summary, which may hold a stored control failure.
void updateSessionState(DatabaseSession& db, const QString& executionId, State state)
{
    db.transaction([&] {
        const auto session = readPlaylistExecutionSession(db, executionId);
        const auto failure =
            PlaylistExecutionControlFailure::fromStoredSummary(session ? session->errorSummary : std::nullopt);
        // While the session continues, a recorded control failure is written back; on a terminal
        // state it gives way to the previousErrorSummary it carries. With no control failure the
        // column is cleared.
        std::optional<QString> summary;
        if (!isTerminal(state) && failure)
            summary = failure->toStoredSummary();
        else if (isTerminal(state) && failure)
            summary = failure->previousErrorSummary;
        const QDateTime now = db.now();
        writeSessions(db,
                      QStringLiteral("UPDATE playlist_execution_sessions SET state = ?, updated_at = ?, terminal_at = ?,"
                                     " error_summary = ? WHERE id = ?"),
                      {toWireName(state), now, isTerminal(state) ? SqlValue(now) : SqlValue(), summary, executionId});
    });
}

// The state and intent checks sit in WHERE, so one statement decides without a prior read. Returns
// false once materializeItems has moved the session to preparing.
bool failEnumeration(DatabaseSession& db, const QString& executionId, const QString& error)
{
    const QDateTime now = db.now();
    return writeSessions(db,
                         QStringLiteral("UPDATE playlist_execution_sessions SET state = 'failed', error_summary = ?,"
                                        " updated_at = ?, terminal_at = ? WHERE id = ? AND state = 'enumerating'"
                                        " AND control_intent = 'run'"),
                         {error, now, now, executionId})
        == 1;
}

// Returns waiting items to skeleton and then the session to preparing. If no item was waiting, the
// session keeps its state and the result is false.
bool resumeAwaitingChoice(DatabaseSession& db, const QString& executionId)
{
    return db.transaction([&] {
        const auto session = readPlaylistExecutionSession(db, executionId);
        if (!session || session->state != State::awaitingChoice
            || session->controlIntent != PlaylistExecutionControlIntent::run)
            return false;
        const qint64 released = writeItems(db,
                                           QStringLiteral("UPDATE playlist_execution_items SET state = 'skeleton',"
                                                          " updated_at = ? WHERE execution_id = ? AND state = 'awaitingChoice'"),
                                           {db.now(), executionId});
        if (released == 0)
            return false;
        // updateSessionState opens its own transaction inside this one, so db.transaction has to
        // accept nested calls.
        updateSessionState(db, executionId, State::preparing);
        return true;
    });
}

} // namespace korvel::PlaylistExecutionStore

/*
 * Changes an execution's control intent and organisation state through guarded single-row updates.
 * Each method names the state it expects in the WHERE clause, so check and change are one
 * statement, and false means that the row was missing or no longer in that state. Organisation
 * goes from 'pending' to 'preparing' and then to 'ready' or 'needs_attention', from where a retry
 * leads back to 'pending'.
 */
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/executions/data/playlist_store/playlist_execution_tables.h"
#include "features/executions/data/source_store/source_execution_store.h"

namespace korvel {

using namespace PlaylistExecutionTables;

namespace {

// One compare-and-set of an execution row; true when exactly one row changed.
// The assignments may name the current time as ?1.
bool updateExecutionRow(DatabaseSession& db, const QString& assignments, const QString& guard, const SqlArgs& args)
{
    // The time comes first because the statement names it ?1. In SQLite a plain ? takes the number
    // after the highest one so far, so args must hold the values of the assignments, then the id,
    // then those of the guard. For setControlIntent that gives ?2 for the new intent, ?3 for the
    // id and ?4 for the expected intent.
    SqlArgs bound{db.now()};
    bound.insert(bound.end(), args.begin(), args.end());
    return db.connection().write(TableChange::update, kSessions,
                                 QStringLiteral("UPDATE playlist_execution_sessions SET updated_at = ?1, ")
                                     + assignments + QStringLiteral(" WHERE id = ?") + guard,
                                 bound)
        == 1;
}

// Shared by the three preparation steps: a pause, a cancellation or a terminal state that arrives
// between two of them makes the next one return false and change nothing.
const QString kRunnable = QStringLiteral(" AND control_intent = 'run' AND state NOT IN ") + kTerminalStates;

} // namespace

bool SourceExecutionStore::setControlIntent(DatabaseSession& db, const QString& executionId,
                                            SourceExecutionControlIntent intent)
{
    // Only the switch between run and pause: an execution that was cancelled
    // meanwhile, or already holds the intent, stays as it is.
    const SourceExecutionControlIntent expected = intent == SourceExecutionControlIntent::run
                                                      ? SourceExecutionControlIntent::pause
                                                      : SourceExecutionControlIntent::run;
    return updateExecutionRow(db, QStringLiteral("control_intent = ?"), QStringLiteral(" AND control_intent = ?"),
                              {toString(intent), executionId, toString(expected)});
}

// Of two callers only one gets true, since the first update already moves the row out of
// 'pending'.
bool SourceExecutionStore::claimOrganizationPreparation(DatabaseSession& db, const QString& executionId)
{
    return updateExecutionRow(db, QStringLiteral("organization_state = 'preparing'"),
                              kRunnable + QStringLiteral(" AND organization_state = 'pending'"), {executionId});
}

bool SourceExecutionStore::completeOrganizationPreparation(DatabaseSession& db, const QString& executionId,
                                                           const std::optional<QString>& collectionId,
                                                           const std::optional<QString>& collectionPath,
                                                           const std::optional<QString>& playerPlaylistId)
{
    return updateExecutionRow(
        db,
        QStringLiteral("organization_state = 'ready', resolved_collection_id = ?, resolved_collection_path = ?,"
                       " resolved_player_playlist_id = ?"),
        kRunnable + QStringLiteral(" AND organization_state = 'preparing'"),
        {collectionId, collectionPath, playerPlaylistId, executionId});
}

// Ends the execution as well as its organisation, which is what retryOrganizationPreparation()
// later looks for. Reusing ?1 gives terminal_at the same time as updated_at and takes no further
// entry in args.
bool SourceExecutionStore::failOrganizationPreparation(DatabaseSession& db, const QString& executionId,
                                                       const QString& errorCode)
{
    return updateExecutionRow(db,
                              QStringLiteral("state = 'needs_attention', organization_state = 'needs_attention',"
                                             " error_summary = ?, terminal_at = ?1"),
                              kRunnable + QStringLiteral(" AND organization_state = 'preparing'"),
                              {errorCode, executionId});
}

bool SourceExecutionStore::retryOrganizationPreparation(
    DatabaseSession& db, const QString& executionId, const std::optional<std::optional<QString>>& newDestinationPath)
{
    QString assignments = QStringLiteral("state = 'preparing', organization_state = 'pending'");
    SqlArgs args;
    // The outer optional says whether to touch the path at all, the inner one what to store. An
    // empty outer value keeps the stored path; a set outer value with an empty inner one replaces
    // it with no path.
    if (newDestinationPath) {
        assignments += QStringLiteral(", destination_path = ?");
        args.push_back(*newDestinationPath);
    }
    // The id follows the path because its placeholder comes later in the statement: args is {path,
    // id} with a new path and {id} without one.
    args.push_back(executionId);
    return updateExecutionRow(db, assignments,
                              QStringLiteral(" AND state = 'needs_attention' AND control_intent = 'run'"
                                             " AND organization_state = 'needs_attention'"),
                              args);
}

} // namespace korvel

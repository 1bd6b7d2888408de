/*
 * Moves an execution row through its run/pause switch and its organization steps with guarded
 * single-row updates. Each method supplies assignments and a guard to one shared helper, and gets
 * back whether the row was still in the expected state. Organization goes from pending to
 * preparing, then to ready or needs_attention, and a retry leads from needs_attention back to
 * pending. A false result means that the guard or the id matched no row and nothing was written.
 */
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/source_execution/data/source_execution_repository.h"
#include "features/source_execution/data/source_execution_sql.h"

#include <stdexcept>

namespace korvel {

using namespace SourceExecutionSql;

namespace {

// One compare-and-set of an execution row; true when exactly one row changed.
// The assignments may name the current time as ?1.
QCoro::Task<bool> updateExecutionRow(std::shared_ptr<AppDatabase> database, QString assignments, QString guard,
                                     SqlArgs args)
{
    // The state test and the write are one statement, so of two callers that try the same
    // transition one gets true and the other finds the guard no longer met.
    auto job = database->run([assignments, guard, args](DatabaseSession& db) {
        // The time is bound first as ?1. SQLite numbers each plain ? one above the highest number
        // so far, so args must follow the text: values of the assignments, then the id, then
        // values of the guard.
        SqlArgs bound{db.now()};
        bound.insert(bound.end(), args.begin(), args.end());
        return db.connection().write(TableChange::update, kSessions,
                                     QStringLiteral("UPDATE playlist_execution_sessions SET updated_at = ?1, ")
                                         + assignments + QStringLiteral(" WHERE id = ?") + guard,
                                     bound)
            == 1;
    });
    co_return co_await std::move(job);
}

// Shared guard for the organization steps: a paused, cancelled or ended execution matches no row,
// so a late result can't overwrite it.
const QString kRunnable = QStringLiteral(" AND control_intent = 'run' AND state NOT IN ") + kTerminalStates;

} // namespace

QCoro::Task<bool> SourceExecutionRepository::setControlIntent(QString executionId, SourceExecutionControlIntent intent)
{
    // Only the switch between run and pause: an execution that was cancelled
    // meanwhile, or already holds the intent, stays as it is.
    const SourceExecutionControlIntent expected = intent == SourceExecutionControlIntent::run
                                                      ? SourceExecutionControlIntent::pause
                                                      : SourceExecutionControlIntent::run;
    // Asking for pause binds the new intent as ?2, the id as ?3 and the expected run as ?4.
    // Repeating the call finds pause in the row and returns false.
    auto update = updateExecutionRow(m_database, QStringLiteral("control_intent = ?"),
                                     QStringLiteral(" AND control_intent = ?"),
                                     {toString(intent), executionId, toString(expected)});
    co_return co_await std::move(update);
}

QCoro::Task<bool> SourceExecutionRepository::claimOrganizationPreparation(QString executionId)
{
    // Taking pending to preparing is the claim itself: the caller that gets true does the
    // preparation, a second one gets false.
    auto update = updateExecutionRow(m_database, QStringLiteral("organization_state = 'preparing'"),
                                     kRunnable + QStringLiteral(" AND organization_state = 'pending'"), {executionId});
    co_return co_await std::move(update);
}

QCoro::Task<bool> SourceExecutionRepository::completeOrganizationPreparation(QString executionId,
                                                                             std::optional<QString> collectionId,
                                                                             std::optional<QString> collectionPath,
                                                                             std::optional<QString> playerPlaylistId)
{
    // The resolved destination and the ready state are written together, so a ready row never
    // lacks the values of its own completion. The id comes last because its placeholder follows
    // the three assignments.
    auto update = updateExecutionRow(
        m_database,
        QStringLiteral("organization_state = 'ready', resolved_collection_id = ?, resolved_collection_path = ?,"
                       " resolved_player_playlist_id = ?"),
        kRunnable + QStringLiteral(" AND organization_state = 'preparing'"),
        {collectionId, collectionPath, playerPlaylistId, executionId});
    co_return co_await std::move(update);
}

QCoro::Task<bool> SourceExecutionRepository::failOrganizationPreparation(QString executionId, QString errorCode)
{
    // Rejected before the database is touched, so a row in needs_attention carries a reason.
    if (errorCode.trimmed().isEmpty())
        throw std::invalid_argument("errorCode: must not be blank");
    // Reusing ?1 for terminal_at adds no new number: the error code is ?2 and the id still ?3, and
    // terminal_at equals updated_at.
    auto update = updateExecutionRow(m_database,
                                     QStringLiteral("state = 'needs_attention', organization_state = 'needs_attention',"
                                                    " error_summary = ?, terminal_at = ?1"),
                                     kRunnable + QStringLiteral(" AND organization_state = 'preparing'"),
                                     {errorCode, executionId});
    co_return co_await std::move(update);
}

// The outer optional says whether to change the destination at all, the inner one is the new value
// and may itself be empty.
QCoro::Task<bool> SourceExecutionRepository::retryOrganizationPreparation(
    QString executionId, std::optional<std::optional<QString>> newDestinationPath)
{
    QString assignments = QStringLiteral("state = 'preparing', organization_state = 'pending'");
    SqlArgs args;
    if (newDestinationPath) {
        assignments += QStringLiteral(", destination_path = ?");
        args.push_back(*newDestinationPath);
    }
    // Has to come after the optional path: with a path the id is ?3, without one ?2.
    args.push_back(executionId);
    auto update = updateExecutionRow(m_database, assignments,
                                     QStringLiteral(" AND state = 'needs_attention' AND control_intent = 'run'"
                                                    " AND organization_state = 'needs_attention'"),
                                     args);
    co_return co_await std::move(update);
}

} // namespace korvel

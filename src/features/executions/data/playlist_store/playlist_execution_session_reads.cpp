/*
 * Reads one session row and builds the summary text stored when a control action partly fails.
 */
#include "features/executions/data/playlist_store/playlist_execution_session_reads.h"

#include "core/database/database_session.h"
#include "features/executions/data/playlist_store/playlist_execution_rows.h"

namespace korvel {

std::optional<PlaylistExecutionSession> readPlaylistExecutionSession(DatabaseSession& db, const QString& executionId)
{
    const std::optional<TableRow> row =
        db.singleRow(QStringLiteral("playlist_execution_sessions"), QStringLiteral("id = ?"), {executionId});
    if (!row)
        return std::nullopt;
    return PlaylistExecutionRows::toSession(*row);
}

QString playlistExecutionFailureSummary(const std::optional<QString>& stored, qint64 succeeded, qint64 failed)
{
    const auto earlier = PlaylistExecutionControlFailure::fromStoredSummary(stored);
    // If "offline" is stored, the first failure wraps it as the previous summary; the second
    // unwraps "offline" and wraps it again, so failures never nest.
    const std::optional<QString> previous = earlier ? earlier->previousErrorSummary : stored;
    // Positional: succeeded comes before failed.
    return PlaylistExecutionControlFailure{succeeded, failed, previous}.toStoredSummary();
}

} // namespace korvel

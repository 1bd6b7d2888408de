#include "features/home/data/playlist_execution_rows.h"

#include "core/database/database_session.h"
#include "core/database/sql_lists.h"

namespace korvel::PlaylistExecutionRows {

PlaylistExecutionSession toSession(const TableRow& row)
{
    PlaylistExecutionSession s;
    s.id = row.text(QStringLiteral("id"));
    s.sourceKind = row.text(QStringLiteral("source_kind"));
    s.sourcePlaylistId = row.optText(QStringLiteral("source_playlist_id"));
    s.sourceUrl = row.text(QStringLiteral("source_url"));
    s.canonicalSourceUrl = row.optText(QStringLiteral("canonical_source_url"));
    s.title = row.text(QStringLiteral("title"));
    s.thumbnail = row.optText(QStringLiteral("thumbnail"));
    s.uploader = row.optText(QStringLiteral("uploader"));
    s.state = playlistExecutionStateFromWire(row.text(QStringLiteral("state")));
    s.controlIntent = playlistExecutionControlIntentFromWire(row.text(QStringLiteral("control_intent")));
    s.sourcePlatform = row.text(QStringLiteral("source_platform"));
    s.errorSummary = row.optText(QStringLiteral("error_summary"));
    s.historyProjection = row.text(QStringLiteral("history_projection"));
    s.resolvedCollectionPath = row.optText(QStringLiteral("resolved_collection_path"));
    s.resolvedTotal = row.optInteger(QStringLiteral("resolved_total"));
    s.reportedTotal = row.optInteger(QStringLiteral("reported_total"));
    s.createdAt = fromDateTime(row.dateTime(QStringLiteral("created_at")));
    return s;
}

QMap<QString, PlaylistExecutionSession> sessionsByIds(DatabaseSession& session, const QSet<QString>& ids)
{
    QMap<QString, PlaylistExecutionSession> sessions;
    const QStringList list(ids.cbegin(), ids.cend());
    forChunks(list, 500, [&](const QStringList& chunk) {
        for (const TableRow& row : session.rows(QStringLiteral("playlist_execution_sessions"),
                                                QStringLiteral("WHERE id IN (%1)").arg(placeholders(1, int(chunk.size()))),
                                                toArgs(chunk)))
            sessions.insert(row.text(QStringLiteral("id")), toSession(row));
    });
    return sessions;
}

} // namespace korvel::PlaylistExecutionRows

/*
 * Turns stored execution rows into PlaylistExecutionSession values and converts the id lists kept
 * in them as JSON text. sessionsByIds reads rows in chunks and passes each through toSession,
 * which uses decodeIdList for the selected and excluded videos. Nothing here writes to the
 * database or keeps state.
 */
#include "features/executions/data/playlist_store/playlist_execution_rows.h"

#include "core/database/database_session.h"
#include "core/database/sql_lists.h"
#include "core/utils/json.h"

namespace korvel::PlaylistExecutionRows {

// Damaged or unexpected content costs entries, not the whole row: ["a", 5, "b"] gives a and b, and
// an object gives an empty list.
QStringList decodeIdList(const std::optional<QString>& text)
{
    QStringList ids;
    if (!text || text->isEmpty())
        return ids;
    const Json json = parseJsonLenient(text->toUtf8());
    if (!json.is_array())
        return ids;
    for (const Json& element : json)
        if (element.is_string())
            ids << jsonString(element);
    return ids;
}

// Counterpart of decodeIdList. As NULL decodes to an empty list, the empty case survives a round
// trip.
std::optional<QString> encodeIdList(const QStringList& ids)
{
    if (ids.isEmpty())
        return std::nullopt;
    Json json = Json::array();
    for (const QString& id : ids)
        json.push_back(toStdString(id));
    return toQString(json.dump());
}

// Reads columns by name, so a renamed column must be changed here too. Columns that may be NULL go
// through the opt readers, which keep a missing value distinct from an empty text or zero.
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
    // Both totals stay optional: no value means the total is not known, which differs from a total
    // of 0.
    s.resolvedTotal = row.optInteger(QStringLiteral("resolved_total"));
    s.reportedTotal = row.optInteger(QStringLiteral("reported_total"));
    s.selectionMode = playlistExecutionSelectionModeFromWire(row.text(QStringLiteral("selection_mode")));
    s.selectedVideoIds = decodeIdList(row.optText(QStringLiteral("selected_video_ids_json")));
    s.excludedVideoIds = decodeIdList(row.optText(QStringLiteral("excluded_video_ids_json")));
    // The preset columns are handed on as raw JSON text; broken content would show only where they
    // are parsed.
    s.defaultPresetJson = row.text(QStringLiteral("default_preset_json"));
    s.presetByVideoIdJson = row.optText(QStringLiteral("preset_by_video_id_json"));
    s.createFolder = row.boolean(QStringLiteral("create_folder"));
    s.createPlayerPlaylist = row.boolean(QStringLiteral("create_player_playlist"));
    s.resolvedCollectionId = row.optText(QStringLiteral("resolved_collection_id"));
    s.resolvedPlayerPlaylistId = row.optText(QStringLiteral("resolved_player_playlist_id"));
    s.destinationPath = row.optText(QStringLiteral("destination_path"));
    s.requestedCollectionName = row.optText(QStringLiteral("requested_collection_name"));
    s.requestedPlayerPlaylistName = row.optText(QStringLiteral("requested_player_playlist_name"));
    s.organizationState = row.text(QStringLiteral("organization_state"));
    s.createdAt = fromDateTime(row.dateTime(QStringLiteral("created_at")));
    s.updatedAt = fromDateTime(row.dateTime(QStringLiteral("updated_at")));
    return s;
}

// Ids without a row have no entry in the result, so look a session up before using it.
QMap<QString, PlaylistExecutionSession> sessionsByIds(DatabaseSession& session, const QSet<QString>& ids)
{
    QMap<QString, PlaylistExecutionSession> sessions;
    const QStringList list(ids.cbegin(), ids.cend());
    // Limits the bound ids per statement: 1,200 ids are read as 500, 500 and 200.
    forChunks(list, 500, [&](const QStringList& chunk) {
        // The placeholder count follows the chunk size because the last chunk is usually shorter.
        // Row order does not matter, as the map is keyed by id.
        for (const TableRow& row : session.rows(QStringLiteral("playlist_execution_sessions"),
                                                QStringLiteral("WHERE id IN (%1)").arg(placeholders(1, int(chunk.size()))),
                                                toArgs(chunk)))
            sessions.insert(row.text(QStringLiteral("id")), toSession(row));
    });
    return sessions;
}

} // namespace korvel::PlaylistExecutionRows

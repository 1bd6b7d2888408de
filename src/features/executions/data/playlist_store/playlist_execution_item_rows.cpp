/*
 * Turns a stored item row into its domain object, mostly column by column. Download links are the
 * exception: they are stored both as a single id and as a JSON list, and are merged here into one
 * list for the code that works with an item's downloads.
 */
#include "features/executions/data/playlist_store/playlist_execution_item_rows.h"

#include "core/database/table_schema.h"
#include "core/utils/json.h"

namespace korvel::PlaylistExecutionItemRows {

QList<qint64> linkedDownloadIds(const std::optional<qint64>& downloadId, const std::optional<QString>& idsJson)
{
    // The column's id leads the list. A column of 7 with the list [9, 7, 0, "x", 12] gives 7, 9,
    // 12.
    QList<qint64> ids;
    if (downloadId && *downloadId > 0)
        ids << *downloadId;
    if (!idsJson)
        return ids;
    const Json json = parseJsonLenient(idsJson->toUtf8());
    // Text that does not hold an array leaves the column's id as the only link.
    if (!json.is_array())
        return ids;
    for (const Json& element : json) {
        // The type is tested before get(), which would throw on a string or an object. A number
        // written as 9.0 is not an integer here and is passed over as well.
        if (!element.is_number_integer())
            continue;
        const qint64 id = element.get<qint64>();
        if (id > 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}

PlaylistExecutionItem toItem(const TableRow& row)
{
    PlaylistExecutionItem item;
    item.executionId = row.text(QStringLiteral("execution_id"));
    item.videoId = row.text(QStringLiteral("video_id"));
    item.canonicalUrl = row.text(QStringLiteral("canonical_url"));
    item.position = row.integer(QStringLiteral("position"));
    item.state = playlistExecutionItemStateFromWire(row.text(QStringLiteral("state")));
    item.title = row.optText(QStringLiteral("title"));
    item.author = row.optText(QStringLiteral("author"));
    item.thumbnail = row.optText(QStringLiteral("thumbnail"));
    item.flatMetadataJson = row.optText(QStringLiteral("flat_metadata_json"));
    item.downloadId = row.optInteger(QStringLiteral("download_id"));
    // Needs item.downloadId, so it has to come after the line that sets it.
    item.downloadIds = linkedDownloadIds(item.downloadId, row.optText(QStringLiteral("download_ids_json")));
    item.sourcePlatform = row.text(QStringLiteral("source_platform"));
    item.canonicalMediaId = row.optText(QStringLiteral("canonical_media_id"));
    item.rawUrl = row.optText(QStringLiteral("raw_url"));
    item.requestedPresetJson = row.optText(QStringLiteral("requested_preset_json"));
    item.triggerKind = row.optText(QStringLiteral("trigger_kind"));
    item.liveStatus = row.optText(QStringLiteral("live_status"));
    // A row without a start time leaves the field as the item was created.
    if (const auto at = row.optDateTime(QStringLiteral("scheduled_start_at")))
        item.scheduledStartAt = fromDateTime(*at);
    item.probeLeaseOwnerId = row.optText(QStringLiteral("probe_lease_owner_id"));
    item.archiveFallbackState = row.optText(QStringLiteral("archive_fallback_state"));
    item.runtimeOwnerId = row.optText(QStringLiteral("runtime_owner_id"));
    item.runtimeAttemptId = row.optText(QStringLiteral("runtime_attempt_id"));
    return item;
}

} // namespace korvel::PlaylistExecutionItemRows

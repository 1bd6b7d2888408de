/*
 * Turns database rows into download entities, column by column, and cuts the memory that repeated
 * texts take. A row passes through the mapping method, which sends some of its texts through a set
 * kept in the mapper. That set is the only state: it grows with each new text and lasts as long as
 * the mapper, so how much is shared depends on using one mapper for many rows.
 */
#include "features/download_runtime/data/download_store/download_mapper.h"

namespace korvel {

namespace {
// A column without a value stays nullopt rather than turning into some default instant.
std::optional<Instant> optInstant(const TableRow& row, const QString& column) {
    const auto at = row.optDateTime(column);
    return at ? std::optional(fromDateTime(*at)) : std::nullopt;
}
} // namespace

// The temporary mapper starts with an empty set, so calling this in a loop shares nothing between
// rows.
DownloadEntity DownloadMapper::toDomain(const TableRow& r) { return DownloadMapper().map(r); }

// Inserting a text the set already holds returns the stored element, and copying a QString only
// adds a reference to its buffer. Three rows with the save path "/media/a" thus end up with one
// buffer.
QString DownloadMapper::shared(QString text) {
    // Null and empty QStrings compare equal, so in the set one could come back in place of the
    // other.
    if (text.isEmpty())
        return text;
    return *m_texts.insert(std::move(text));
}

std::optional<QString> DownloadMapper::shared(std::optional<QString> text) {
    return text ? std::optional<QString>(shared(std::move(*text))) : std::nullopt;
}

// Changes the set, so one mapper must not map on two threads at once.
DownloadEntity DownloadMapper::map(const TableRow& r) {
    const auto text = [&](const char* column) { return r.text(QString::fromLatin1(column)); };
    const auto optText = [&](const char* column) { return r.optText(QString::fromLatin1(column)); };
    const auto integer = [&](const char* column) { return r.integer(QString::fromLatin1(column)); };
    const auto optInteger = [&](const char* column) { return r.optInteger(QString::fromLatin1(column)); };

    DownloadEntity e;
    e.id = integer("id");
    e.url = text("url");
    e.filename = text("filename");
    e.savePath = shared(text("save_path"));
    e.status = DownloadStatusX::fromDbString(text("status"));
    e.totalBytes = integer("total_bytes");
    e.downloadedBytes = integer("downloaded_bytes");
    e.speed = integer("speed");
    e.thumbnail = optText("thumbnail");
    e.localThumbnailPath = optText("local_thumbnail_path");
    e.platform = shared(text("platform"));
    e.createdAt = fromDateTime(r.dateTime(QStringLiteral("created_at")));
    e.updatedAt = fromDateTime(r.dateTime(QStringLiteral("updated_at")));
    e.errorMessage = optText("error_message");
    e.retryCount = int(integer("retry_count"));
    e.title = optText("title");
    e.description = optText("description");
    e.uploader = shared(optText("uploader"));
    e.duration = optInteger("duration");
    e.viewCount = optInteger("view_count");
    e.uploadDate = optText("upload_date");
    e.downloadMethod = shared(text("download_method"));
    e.qualityLabel = shared(optText("quality_label"));
    e.chaptersJson = optText("chapters_json");
    e.userNote = text("user_note");
    e.isWatched = r.boolean(QStringLiteral("is_watched"));
    e.scheduledAt = optInstant(r, QStringLiteral("scheduled_at"));
    e.queuePosition = optInteger("queue_position");
    e.sourceUrl = text("source_url");
    e.priority = int(integer("priority"));
    e.recurrenceRuleJson = optText("recurrence_rule_json");
    e.tempDirPath = optText("temp_dir_path");
    e.playlistId = shared(optText("playlist_id"));
    e.playlistTitle = shared(optText("playlist_title"));
    e.playlistIndex = optInteger("playlist_index");
    e.sectionStartMs = optInteger("section_start_ms");
    e.sectionEndMs = optInteger("section_end_ms");
    e.browserIntentId = optText("browser_intent_id");
    e.executionPlanJson = optText("execution_plan_json");
    e.sourceKind = shared(optText("source_kind"));
    e.sourceId = optText("source_id");
    e.sourceSelectionId = optText("source_selection_id");
    e.sourceCollectionUrl = optText("source_collection_url");
    return e;
}

QList<DownloadEntity> DownloadMapper::toDomainList(const std::vector<TableRow>& rows) {
    QList<DownloadEntity> out;
    out.reserve(qsizetype(rows.size()));
    // Lives outside the loop so that the rows share texts; the entities stay valid after it is
    // destroyed, since each QString keeps its buffer alive.
    DownloadMapper mapper;
    for (const auto& row : rows)
        out << mapper.map(row);
    return out;
}

} // namespace korvel

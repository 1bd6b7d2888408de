/*
 * Reads and writes the download rows and the records tied to them: library assignments, user
 * playlists, vault reservations and daemon links. Nearly every method captures its arguments by
 * value and posts a closure to the database worker, inside a transaction where several writes must
 * agree. The closures call the shared statement functions or build a set of column values
 * themselves. Error text passes through storedErrorForStatus on its way into a status write, so
 * inserts, updates and daemon projections store it in one form. The vault reservations are
 * optional and are consulted when inserting and when a recurrence rule changes.
 */
#include "features/download_runtime/data/download_store/download_local_datasource.h"

#include "core/database/app_schema.h"
#include "core/database/database_errors.h"
#include "core/database/database_session.h"
#include "core/database/sql_lists.h"
#include "core/database/sqlite_connection.h"
#include "features/download_runtime/data/download_store/engine_link_queries.h"
#include "features/download_runtime/data/download_store/user_playlist_queries.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_runtime/data/download_store/media_queries.h"
#include "features/download_runtime/data/download_store/download_vault_reservations.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/download_runtime/data/download_store/listed_download_rows.h"

namespace korvel {

namespace {

const QString kDownloads = QStringLiteral("downloads");
// The rows the lists show: neither in the vault nor hidden from history.
const QString kShownRows = QStringLiteral("WHERE is_vaulted = 0 AND history_visible = 1");

// Keeps the order and length of the list, so an empty list of statuses stays empty. The callers
// depend on that: it means no rows to the listing and no transition to the conditional update.
QStringList statusNames(const QList<DownloadStatus>& statuses) {
    QStringList names;
    for (const auto status : statuses)
        names << toString(status);
    return names;
}

// Maps the request onto columns of the downloads table. The reservation, collection and user
// playlist ids are not among them; insertWithAttachments handles those once the row has an id. The
// error text is normalised according to the row's own starting status, and the description is set
// to null explicitly.
Companion insertValues(const DownloadInsert& v) {
    Companion row = DownloadSql::downloadValues();
    row.set(QStringLiteral("url"), v.url)
        .set(QStringLiteral("filename"), v.filename)
        .set(QStringLiteral("save_path"), v.savePath)
        .set(QStringLiteral("status"), toString(v.status))
        .set(QStringLiteral("platform"), v.platform)
        .set(QStringLiteral("download_method"), v.downloadMethod)
        .set(QStringLiteral("source_url"), v.sourceUrl)
        .set(QStringLiteral("title"), v.title)
        .set(QStringLiteral("browser_intent_id"), v.browserIntentId)
        .set(QStringLiteral("error_message"), storedErrorForStatus(v.status, v.errorMessage))
        .set(QStringLiteral("thumbnail"), v.thumbnail)
        .set(QStringLiteral("uploader"), v.uploader)
        .set(QStringLiteral("duration"), v.duration)
        .set(QStringLiteral("view_count"), v.viewCount)
        .set(QStringLiteral("upload_date"), v.uploadDate)
        .set(QStringLiteral("quality_label"), v.qualityLabel)
        .set(QStringLiteral("chapters_json"), v.chaptersJson)
        .set(QStringLiteral("section_start_ms"), v.sectionStartMs)
        .set(QStringLiteral("section_end_ms"), v.sectionEndMs)
        .set(QStringLiteral("execution_plan_json"), v.executionPlanJson)
        .set(QStringLiteral("playlist_id"), v.playlistId)
        .set(QStringLiteral("playlist_title"), v.playlistTitle)
        .set(QStringLiteral("playlist_index"), v.playlistIndex)
        .set(QStringLiteral("source_kind"), v.sourceKind)
        .set(QStringLiteral("source_id"), v.sourceId)
        .set(QStringLiteral("source_selection_id"), v.sourceSelectionId)
        .set(QStringLiteral("source_collection_url"), v.sourceCollectionUrl)
        .set(QStringLiteral("description"), SqlValue());
    return row;
}

// Files the new row in its library collection; the collection's pending
// "prepare" operations are dropped, since the collection now has a member.
void assignToCollection(DatabaseSession& s, qint64 id, const QString& collectionId) {
    // The assignment refers to the media item as well as the download, so the row must already be
    // inserted when this runs. Calling it within the same transaction keeps a row from being
    // stored without its assignment.
    const QString mediaItemId = DownloadSql::mediaItemIdForDownload(s, id);
    // Read once, so a fresh assignment has equal assigned and updated times.
    const QDateTime at = s.now();
    Companion assignment(AppSchema::table(QStringLiteral("library_collection_assignments")));
    assignment.set(QStringLiteral("media_item_id"), mediaItemId)
        .set(QStringLiteral("download_id"), id)
        .set(QStringLiteral("collection_id"), collectionId)
        .set(QStringLiteral("assigned_at"), at)
        .set(QStringLiteral("updated_at"), at);
    s.insert(assignment);
    s.remove(QStringLiteral("library_file_operations"),
             QStringLiteral("collection_id = ?1 AND kind = 'organization_collection_prepare'"),
             {collectionId});
}

// The new row and the vault's reservation for it commit together or not at all.
qint64 insertReserved(DatabaseSession& s, const Companion& row, const QString& reservationId,
                      DownloadVaultReservations* vault) {
    // A row that names a reservation is never inserted without one being bound. A missing
    // reservation service gives the same error as a refused bind, so callers have one case to
    // handle.
    if (!vault)
        throw DatabaseStateError(QStringLiteral("vault_reservation_bind_rejected"));
    return s.transaction([&] {
        // The claim comes before the row is written, and the bind after it because it needs the
        // new id. Throwing on a refused bind rolls back the insert along with the claim.
        vault->claim(s, reservationId);
        const qint64 id = DownloadSql::insertDownload(s, row);
        if (!vault->bind(s, reservationId, id))
            throw DatabaseStateError(QStringLiteral("vault_reservation_bind_rejected"));
        return id;
    });
}

// Chooses between three ways to insert: with a vault reservation, with library or playlist filing,
// or the plain row. The reservation is tested first, so on that path the collection and playlist
// fields are not looked at.
qint64 insertWithAttachments(DatabaseSession& s, const DownloadInsert& v, DownloadVaultReservations* vault) {
    const Companion row = insertValues(v);
    if (v.vaultReservationId)
        return insertReserved(s, row, *v.vaultReservationId, vault);
    // An existing playlist takes precedence over a new one: with ids A and B given respectively,
    // the download is added to A. With only B given, B is the target.
    const std::optional<QString> target = v.userPlaylistId ? v.userPlaylistId : v.newUserPlaylistId;
    if (!v.libraryCollectionId && !target)
        return DownloadSql::insertDownload(s, row);
    // The row and its filing stand or fall together. A failure in a later step also undoes the
    // insert, so no download is left behind outside the collection or playlist it was meant for.
    return s.transaction([&] {
        const qint64 id = DownloadSql::insertDownload(s, row);
        if (v.libraryCollectionId)
            assignToCollection(s, id, *v.libraryCollectionId);
        if (v.newUserPlaylistId) {
            // A title of three spaces trims to nothing and throws, which rolls back the row
            // inserted above. An absent title is treated in the same way.
            const QString title = v.newUserPlaylistTitle.value_or(QString()).trimmed();
            if (title.isEmpty())
                throw FormatError(QStringLiteral("Playlist title cannot be empty"));
            // The playlist is written before the download is added to it, so the membership has a
            // playlist to refer to.
            UserPlaylistSql::upsertUserPlaylist(s, *v.newUserPlaylistId, title);
        }
        if (target)
            UserPlaylistSql::addDownloadsToUserPlaylist(s, {id}, *target);
        return id;
    });
}

// Changes one column of one row by id, and the update time with it unless the caller opts out. An
// id that matches no row changes nothing and raises no error here.
void writeColumn(DatabaseSession& s, qint64 id, const QString& column, const SqlValue& value,
                 bool touchUpdatedAt = true) {
    Companion values = DownloadSql::downloadValues();
    values.set(column, value);
    if (touchUpdatedAt)
        values.set(QStringLiteral("updated_at"), s.now());
    s.update(values, QStringLiteral("id = ?1"), {id});
}

// Takes the first column of each row as the id, so the query must select it first. Repeated ids
// collapse into one.
QSet<qint64> idSet(const SqlRows& rows) {
    QSet<qint64> ids;
    for (const auto& row : rows)
        ids.insert(row.at(0).toInt());
    return ids;
}

} // namespace

// Normalises text only for failed and waitingForNetwork, the two statuses that carry a failure.
// Text given with paused, for instance, is stored word for word. Absent and empty text come back
// unchanged, so a caller can still clear the column.
std::optional<QString> storedErrorForStatus(DownloadStatus status, const std::optional<QString>& text) {
    const bool isFailure = status == DownloadStatus::failed || status == DownloadStatus::waitingForNetwork;
    if (!isFailure || !text || text->isEmpty())
        return text;
    return DownloadErrorCodeX::normalizeStoredMessage(*text);
}

// The reservations may be null. Inserts that name a reservation are then refused, and recurrence
// changes are written without notifying the vault; the rest works as usual.
DownloadLocalDataSource::DownloadLocalDataSource(std::shared_ptr<AppDatabase> database,
                                                 std::shared_ptr<DownloadVaultReservations> vaultReservations)
    : m_db(std::move(database))
    , m_vaultReservations(std::move(vaultReservations)) {}

// The closure holds a shared pointer to the reservations, so the raw pointer passed further down
// stays valid for the whole job.
QCoro::Task<qint64> DownloadLocalDataSource::insertDownload(DownloadInsert values) {
    return onWorker([values = std::move(values), vault = m_vaultReservations](DatabaseSession& s) {
        return insertWithAttachments(s, values, vault.get());
    });
}

QCoro::Task<std::optional<Download>> DownloadLocalDataSource::getDownloadById(qint64 id) {
    return onWorker([id](DatabaseSession& s) { return DownloadSql::getDownloadById(s, id); });
}

// Leaves out vaulted and hidden rows and returns the newest first. Each row is moved into the
// result as it is read, so its values are not copied again.
QCoro::Task<std::vector<Download>> DownloadLocalDataSource::getAllDownloads() {
    return onWorker([](DatabaseSession& s) {
        std::vector<Download> rows;
        ListedDownloadRows::each(s, kShownRows + QStringLiteral(" ORDER BY created_at DESC"),
                                 [&rows](TableRow&& row) { rows.push_back(std::move(row)); });
        return rows;
    });
}

// Delivers finished records instead of table rows. They are const and held by shared pointers, so
// copying the list shares the records rather than duplicating them.
AppDatabase::WatchHandle
DownloadLocalDataSource::watchAllDownloads(std::function<void(const DownloadRecords&)> onDownloads,
                                           std::function<void(std::exception_ptr)> onError) {
    return m_db->watch<DownloadRecords>(
        {kDownloads},
        [](DatabaseSession& s) {
            // Sized once: a list grown by doubling holds up to twice its rows
            // while it grows, and keeps the spare room after. Each row becomes
            // its record here, so the list is never held twice.
            DownloadRecords downloads;
            // Uses the same filter as the listing below. The two have to stay alike, or the
            // reserved size no longer matches the number of rows appended.
            downloads.reserve(qsizetype(
                s.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" ").arg(kDownloads) + kShownRows).toInt()));
            DownloadMapper mapper;
            // Rows with a queue position come first in ascending order, because IS NULL yields 0
            // for them and 1 for the others. Positions 2, null and 1 are thus listed as 1, 2,
            // null. Rows without a position follow with the newest first.
            ListedDownloadRows::each(
                s, kShownRows + QStringLiteral(" ORDER BY queue_position IS NULL, queue_position ASC, created_at DESC"),
                [&](TableRow&& row) { downloads.append(std::make_shared<const DownloadEntity>(mapper.map(row))); });
            return downloads;
        },
        std::move(onDownloads), std::move(onError));
}

QCoro::Task<std::vector<Download>> DownloadLocalDataSource::getDownloadsByStatus(DownloadStatus status) {
    return onWorker([name = toString(status)](DatabaseSession& s) { return DownloadSql::getDownloadsByStatus(s, name); });
}

QCoro::Task<std::vector<Download>>
DownloadLocalDataSource::getDownloadsByStatuses(QList<DownloadStatus> statuses) {
    return onWorker([names = statusNames(statuses)](DatabaseSession& s) {
        // No statuses means no rows, which is answered without running a query.
        if (names.isEmpty())
            return std::vector<Download>{};
        // Vaulted rows are left out, but rows hidden from history are included, unlike in the
        // lists. Placeholders are numbered from 1, one for each status, in the order in which the
        // names are bound.
        return s.rows(
            kDownloads,
            QStringLiteral("WHERE is_vaulted = 0 AND status IN (%1)").arg(placeholders(1, int(names.size()))),
            toArgs(names));
    });
}

// Has no vault or history condition, so vaulted and hidden rows with a temporary folder are
// returned too.
QCoro::Task<std::vector<Download>> DownloadLocalDataSource::getDownloadsWithTempDir() {
    return onWorker([](DatabaseSession& s) {
        return s.rows(kDownloads, QStringLiteral("WHERE temp_dir_path IS NOT NULL"));
    });
}

QCoro::Task<std::optional<Download>>
DownloadLocalDataSource::getDownloadByBrowserIntentId(QString browserIntentId) {
    return onWorker(
        [browserIntentId](DatabaseSession& s) { return EngineLinkSql::getDownloadByBrowserIntentId(s, browserIntentId); });
}

// Only the id leaves the worker, and no matching row gives an empty answer.
QCoro::Task<std::optional<qint64>> DownloadLocalDataSource::downloadIdForSource(QString sourceReference) {
    return onWorker([sourceReference](DatabaseSession& s) -> std::optional<qint64> {
        const std::optional<TableRow> row = DownloadSql::getDownloadBySourceReference(s, sourceReference);
        return row ? std::optional(row->integer(QStringLiteral("id"))) : std::nullopt;
    });
}

QCoro::Task<std::optional<TableRow>> DownloadLocalDataSource::getBrowserIntentJournalByDownloadId(qint64 id) {
    return onWorker([id](DatabaseSession& s) { return EngineLinkSql::getBrowserIntentJournalByDownloadId(s, id); });
}

// Gathers the downloads that belong to playlist executions asked to pause and not yet ended. The
// state condition is needed because the pause intent alone does not tell whether a session has
// already finished.
QCoro::Task<QSet<qint64>> DownloadLocalDataSource::getDownloadIdsHeldByPausedExecutions() {
    return onWorker([](DatabaseSession& s) {
        const SqlRows rows = s.connection().select(
            QStringLiteral("SELECT i.download_id, i.download_ids_json FROM playlist_execution_items i "
                           "INNER JOIN playlist_execution_sessions e ON e.id = i.execution_id "
                           "WHERE e.control_intent = 'pause' "
                           "AND e.state NOT IN ('completed', 'completed_with_errors', 'needs_attention', "
                           "'cancelled', 'failed')"));
        QSet<qint64> ids;
        for (const auto& row : rows) {
            // An item can name its downloads in a column of its own, in a JSON list, or in both,
            // so the two are merged. A column of 7 with the list [7, 8, "9"] gives 7 and 8: the
            // repeat collapses in the set and the string is passed over.
            if (!row.at(0).isNull())
                ids.insert(row.at(0).toInt());
            // Text that does not yield an array contributes nothing, but the id taken from the
            // column above still counts.
            const Json list = parseJsonLenient(row.at(1).toText().toUtf8());
            if (!list.is_array())
                continue;
            for (const auto& element : list)
                if (element.is_number_integer())
                    ids.insert(element.get<qint64>());
        }
        return ids;
    });
}

// Takes no expected status, so it cannot notice that the row has moved on in the meantime. Where a
// newer state must not be overwritten, transitionDownloadStatusIfCurrent is the method to use.
QCoro::Task<> DownloadLocalDataSource::updateDownloadStatus(qint64 id, DownloadStatus status,
                                                            std::optional<QString> errorMessage) {
    return onWorker([id, name = toString(status), text = storedErrorForStatus(status, errorMessage)](
                        DatabaseSession& s) { DownloadSql::updateDownloadStatus(s, id, name, text); });
}

// Moves the row only if its present status is among the expected ones, and answers whether it did.
// The test and the write share one job, so no other job on the worker can come between them.
QCoro::Task<bool> DownloadLocalDataSource::transitionDownloadStatusIfCurrent(
    QList<DownloadStatus> expected, qint64 id, DownloadStatus status, std::optional<QString> errorMessage,
    bool resetProgress) {
    // An empty list answers false without a statement.
    return onWorker([id, names = statusNames(expected), name = toString(status),
                     text = storedErrorForStatus(status, errorMessage), resetProgress](DatabaseSession& s) {
        return DownloadSql::transitionDownloadStatusIfCurrent(s, id, names, name, text, resetProgress);
    });
}

// False means that the row was not completed by this call. The repository then reads it again to
// find out whether it was cancelled.
QCoro::Task<bool> DownloadLocalDataSource::completeDownloadIfActive(qint64 id, qint64 downloadedBytes,
                                                                    qint64 totalBytes,
                                                                    std::optional<QString> filename) {
    return onWorker([=](DatabaseSession& s) {
        return DownloadSql::completeDownloadIfActive(s, id, downloadedBytes, totalBytes, filename);
    });
}

// The text is normalised before the job is posted, under the failed status that the job goes on to
// write.
QCoro::Task<> DownloadLocalDataSource::failDownload(qint64 id, QString errorText) {
    return inTransaction(
        [id, text = storedErrorForStatus(DownloadStatus::failed, errorText)](DatabaseSession& s) {
            DownloadSql::updateDownloadStatus(s, id, toString(DownloadStatus::failed), text);
        });
}

QCoro::Task<> DownloadLocalDataSource::updateDownloadProgress(qint64 id, qint64 downloadedBytes,
                                                              qint64 speed) {
    return onWorker([=](DatabaseSession& s) { DownloadSql::updateDownloadProgress(s, id, downloadedBytes, speed); });
}

// Stores progress and, when it is known and new, the total. With 1000 stored, a total of 0 keeps
// 1000, a total of 1000 skips the write, and 2000 replaces it. The shared transaction keeps the
// new total and the new byte count together.
QCoro::Task<> DownloadLocalDataSource::updateDownloadProgressWithTotal(qint64 id, qint64 downloadedBytes,
                                                                       qint64 speed, qint64 totalBytes) {
    return inTransaction([=](DatabaseSession& s) {
        const auto row = DownloadSql::getDownloadById(s, id);
        if (row && totalBytes > 0 && row->integer(QStringLiteral("total_bytes")) != totalBytes)
            writeColumn(s, id, QStringLiteral("total_bytes"), totalBytes);
        DownloadSql::checkpointDownloadProgress(s, id, downloadedBytes, speed);
    });
}

// Unlike the progress update, this writes whatever total it is given, zero included, and moves the
// update time even if the number is the same.
QCoro::Task<> DownloadLocalDataSource::updateTotalBytes(qint64 id, qint64 totalBytes) {
    return onWorker(
        [=](DatabaseSession& s) { writeColumn(s, id, QStringLiteral("total_bytes"), totalBytes); });
}

// Clears the total, the byte count and the speed in one statement, so a reader never finds a zero
// count beside an old total. The status is left alone.
QCoro::Task<> DownloadLocalDataSource::resetTransferProgress(qint64 id) {
    return onWorker([id](DatabaseSession& s) {
        Companion values = DownloadSql::downloadValues();
        values.set(QStringLiteral("total_bytes"), 0)
            .set(QStringLiteral("downloaded_bytes"), 0)
            .set(QStringLiteral("speed"), 0)
            .set(QStringLiteral("updated_at"), s.now());
        s.update(values, QStringLiteral("id = ?1"), {id});
    });
}

QCoro::Task<> DownloadLocalDataSource::updateDownloadMetadata(qint64 id, DownloadMetadataUpdate metadata) {
    return onWorker([id, metadata](DatabaseSession& s) {
        // Nothing given: nothing written, not even the update time.
        if (metadata.isEmpty())
            return;
        Companion values = DownloadSql::downloadValues();
        // An absent value leaves its column out of the statement, while a present but empty string
        // is written. Given only a title, the statement sets the title and the update time and
        // leaves the other three columns alone.
        const auto setGiven = [&](const char* column, const std::optional<QString>& value) {
            if (value)
                values.set(QString::fromLatin1(column), *value);
        };
        setGiven("title", metadata.title);
        setGiven("thumbnail", metadata.thumbnail);
        setGiven("uploader", metadata.uploader);
        setGiven("quality_label", metadata.qualityLabel);
        values.set(QStringLiteral("updated_at"), s.now());
        s.update(values, QStringLiteral("id = ?1"), {id});
    });
}

// An absent plan is written as well, which clears the stored one.
QCoro::Task<> DownloadLocalDataSource::updateExecutionPlanJson(qint64 id, std::optional<QString> planJson) {
    return onWorker([id, planJson](DatabaseSession& s) {
        writeColumn(s, id, QStringLiteral("execution_plan_json"), planJson);
    });
}

// Passes false so that the update time stays put: a change of priority does not make the download
// look recently changed.
QCoro::Task<> DownloadLocalDataSource::updatePriority(qint64 id, int priority) {
    return onWorker([id, priority](DatabaseSession& s) {
        writeColumn(s, id, QStringLiteral("priority"), priority, false);
    });
}

QCoro::Task<> DownloadLocalDataSource::updateLocalThumbnailPath(qint64 id, std::optional<QString> path) {
    return onWorker(
        [id, path](DatabaseSession& s) { writeColumn(s, id, QStringLiteral("local_thumbnail_path"), path); });
}

QCoro::Task<> DownloadLocalDataSource::updateTempDirPath(qint64 id, std::optional<QString> path) {
    return onWorker([id, path](DatabaseSession& s) { DownloadSql::updateTempDirPath(s, id, path); });
}

QCoro::Task<> DownloadLocalDataSource::updateScheduledAt(qint64 id, std::optional<QDateTime> at) {
    return onWorker([id, at](DatabaseSession& s) { DownloadSql::updateScheduledAt(s, id, at); });
}

// The vault is told of the change in the same transaction that stores the rule, so if either step
// throws, neither takes effect. The last argument says whether the rule is being cleared: true for
// an absent or empty rule, false for one with text.
QCoro::Task<> DownloadLocalDataSource::updateRecurrenceRuleJson(qint64 id, std::optional<QString> ruleJson) {
    return inTransaction([id, ruleJson, vault = m_vaultReservations](DatabaseSession& s) {
        if (vault)
            vault->recurrenceRuleChanged(s, id, !ruleJson || ruleJson->isEmpty());
        DownloadSql::updateRecurrenceRuleJson(s, id, ruleJson);
    });
}

QCoro::Task<> DownloadLocalDataSource::updateUrl(qint64 id, QString url) {
    return onWorker([id, url](DatabaseSession& s) { DownloadSql::updateUrl(s, id, url); });
}

// Writes true without taking a value, so this method cannot clear the flag. The repository drops a
// request for false before it gets here.
QCoro::Task<> DownloadLocalDataSource::updateIsWatched(qint64 id) {
    return onWorker([id](DatabaseSession& s) { DownloadSql::updateIsWatched(s, id, true); });
}

QCoro::Task<> DownloadLocalDataSource::incrementRetryCount(qint64 id) {
    return onWorker([id](DatabaseSession& s) { DownloadSql::incrementRetryCount(s, id); });
}

QCoro::Task<> DownloadLocalDataSource::resetRetryCount(qint64 id) {
    return onWorker([id](DatabaseSession& s) { DownloadSql::resetRetryCount(s, id); });
}

// Goes through the media statements instead of writing the two columns directly, because the media
// asset records the location too and has to move along with the download.
QCoro::Task<> DownloadLocalDataSource::updateLocation(qint64 id, QString filename, QString savePath) {
    return onWorker([id, filename, savePath](DatabaseSession& s) {
        MediaSql::updateDownloadAndMediaAssetLocation(s, id, filename, savePath);
    });
}

QCoro::Task<> DownloadLocalDataSource::saveUserNote(qint64 id, QString note) {
    return onWorker([id, note](DatabaseSession& s) { MediaSql::saveUserNote(s, id, note); });
}

QCoro::Task<qint64> DownloadLocalDataSource::deleteFailedDownloads(QList<qint64> keepIds) {
    return onWorker([keepIds](DatabaseSession& s) { return DownloadSql::deleteFailedDownloads(s, keepIds); });
}

QCoro::Task<qint64> DownloadLocalDataSource::deleteCompletedDownloads() {
    return onWorker([](DatabaseSession& s) { return DownloadSql::deleteCompletedDownloads(s); });
}

QCoro::Task<> DownloadLocalDataSource::hideDownloadFromHistory(qint64 id, bool removeHistoryProjection) {
    return onWorker([=](DatabaseSession& s) { DownloadSql::hideDownloadFromHistory(s, id, removeHistoryProjection); });
}

QCoro::Task<> DownloadLocalDataSource::deleteDurableMediaAndDownload(qint64 id,
                                                                     bool removeHistoryProjection) {
    return onWorker(
        [=](DatabaseSession& s) { MediaSql::deleteDurableMediaAndDownload(s, id, removeHistoryProjection); });
}

// An empty answer means that no daemon link is stored for the download. updatePriority relies on
// this to decide whether the daemon must be told.
QCoro::Task<std::optional<DownloadEngineLink>> DownloadLocalDataSource::getDaemonOwnership(qint64 id) {
    return onWorker([id](DatabaseSession& s) { return EngineLinkSql::getDownloadEngineLink(s, id); });
}

// A command id is known from prepareDaemonOwnership onwards, so this can find a link whose job id
// has not been confirmed yet. The lookup by job id below needs the confirmed link.
QCoro::Task<std::optional<DownloadEngineLink>>
DownloadLocalDataSource::getDaemonOwnershipByCommandId(QString commandId) {
    return onWorker(
        [commandId](DatabaseSession& s) { return EngineLinkSql::getDownloadEngineLinkByCommandId(s, commandId); });
}

QCoro::Task<std::optional<DownloadEngineLink>>
DownloadLocalDataSource::getDaemonOwnershipByJobId(QString engineJobId) {
    return onWorker(
        [engineJobId](DatabaseSession& s) { return EngineLinkSql::getDownloadEngineLinkByJobId(s, engineJobId); });
}

// Reads the link table alone, so the ids come back whatever the status, vault state or history
// visibility of their downloads.
QCoro::Task<QSet<qint64>> DownloadLocalDataSource::getDaemonOwnedDownloadIds() {
    return onWorker([](DatabaseSession& s) {
        return idSet(s.connection().select(QStringLiteral("SELECT download_id FROM download_engine_links")));
    });
}

// First step of handing a download over: the command id is tied to the row before a job id is
// known. confirmDaemonOwnership later uses that command id to attach the job and its revision.
QCoro::Task<> DownloadLocalDataSource::prepareDaemonOwnership(QString commandId, qint64 id) {
    return onWorker([commandId, id](DatabaseSession& s) { EngineLinkSql::prepareDownloadDaemonOwnership(s, commandId, id); });
}

// Needs the command id given to prepareDaemonOwnership. The answer tells whether the confirmation
// was accepted, so callers should not take ownership for granted without looking at it.
QCoro::Task<bool> DownloadLocalDataSource::confirmDaemonOwnership(QString commandId, QString engineJobId,
                                                                  qint64 engineRevision) {
    return onWorker([=](DatabaseSession& s) {
        return EngineLinkSql::confirmDownloadDaemonOwnership(s, commandId, engineJobId, engineRevision);
    });
}

// Identifies the link by job id, so it follows confirmation. It brings the link to the given
// revision and event sequence, and projectDaemonDownload then compares against that revision.
QCoro::Task<bool> DownloadLocalDataSource::reconcileDaemonOwnership(QString engineJobId,
                                                                    qint64 engineRevision,
                                                                    qint64 lastEventSequence) {
    return onWorker([=](DatabaseSession& s) {
        return EngineLinkSql::reconcileDownloadEngineLink(s, engineJobId, engineRevision, lastEventSequence);
    });
}

// Copies a daemon job's progress, total and status onto its row in one transaction, so readers do
// not see a new status with old numbers. The row is found through the link, as the daemon's job id
// is not the download's id.
QCoro::Task<bool> DownloadLocalDataSource::projectDaemonDownload(DaemonDownloadProjection p) {
    return inTransaction([p](DatabaseSession& s) {
        const auto link = EngineLinkSql::getDownloadEngineLinkByJobId(s, p.engineJobId);
        // The revisions must be equal. With the link at revision 4, a projection for 3 or 5 writes
        // nothing and answers false, so the link has to be brought to a revision before that
        // revision is projected.
        if (!link || link->integer(QStringLiteral("engine_revision")) != p.engineRevision)
            return false;
        const qint64 id = link->integer(QStringLiteral("download_id"));
        DownloadSql::updateDownloadProgress(s, id, p.downloadedBytes, p.speed);
        // An unknown total arrives as zero or less and leaves the stored one in place.
        if (p.totalBytes > 0)
            writeColumn(s, id, QStringLiteral("total_bytes"), p.totalBytes);
        DownloadSql::updateDownloadStatus(s, id, toString(p.status), storedErrorForStatus(p.status, p.errorMessage));
        return true;
    });
}

QCoro::Task<> DownloadLocalDataSource::upsertUserPlaylist(QString playlistId, QString title) {
    return onWorker([=](DatabaseSession& s) { UserPlaylistSql::upsertUserPlaylist(s, playlistId, title); });
}

QCoro::Task<qint64> DownloadLocalDataSource::createUserPlaylistWithDownloads(QList<qint64> downloadIds,
                                                                             QString playlistId,
                                                                             QString title) {
    return onWorker([=](DatabaseSession& s) {
        return UserPlaylistSql::createUserPlaylistWithDownloads(s, downloadIds, playlistId, title);
    });
}

QCoro::Task<qint64> DownloadLocalDataSource::addDownloadsToUserPlaylist(QList<qint64> downloadIds,
                                                                        QString playlistId) {
    return onWorker(
        [=](DatabaseSession& s) { return UserPlaylistSql::addDownloadsToUserPlaylist(s, downloadIds, playlistId); });
}

QCoro::Task<qint64> DownloadLocalDataSource::removeDownloadFromUserPlaylist(qint64 id, QString playlistId) {
    return onWorker([=](DatabaseSession& s) { return UserPlaylistSql::removeDownloadFromUserPlaylist(s, id, playlistId); });
}

// Names the member by its media item, where the method above goes by the download id. Both answer
// with the number their statement reports.
QCoro::Task<qint64> DownloadLocalDataSource::removeMediaItemFromUserPlaylist(QString mediaItemId,
                                                                             QString playlistId) {
    return onWorker(
        [=](DatabaseSession& s) { return UserPlaylistSql::removeMediaItemFromUserPlaylist(s, mediaItemId, playlistId); });
}

QCoro::Task<> DownloadLocalDataSource::reorderUserPlaylist(QList<qint64> orderedDownloadIds,
                                                           QString playlistId) {
    return onWorker([=](DatabaseSession& s) { UserPlaylistSql::reorderUserPlaylist(s, orderedDownloadIds, playlistId); });
}

QCoro::Task<qint64> DownloadLocalDataSource::renameUserPlaylist(QString playlistId, QString title) {
    return onWorker([=](DatabaseSession& s) { return UserPlaylistSql::renameUserPlaylist(s, playlistId, title); });
}

QCoro::Task<qint64> DownloadLocalDataSource::deleteUserPlaylist(QString playlistId) {
    return onWorker([=](DatabaseSession& s) { return UserPlaylistSql::deleteUserPlaylist(s, playlistId); });
}

QCoro::Task<std::vector<UserPlaylistSummary>> DownloadLocalDataSource::getUserPlaylistSummaries() {
    return onWorker([](DatabaseSession& s) { return UserPlaylistSql::getUserPlaylistSummaries(s); });
}

QCoro::Task<std::vector<UserPlaylistMembership>> DownloadLocalDataSource::getUserPlaylistMemberships() {
    return onWorker([](DatabaseSession& s) { return UserPlaylistSql::getUserPlaylistMemberships(s); });
}

// Passes the database itself to the playlist statements instead of posting a job. The callback
// carries no data, so a listener has to fetch the summaries or memberships again to learn what
// changed.
AppDatabase::WatchHandle DownloadLocalDataSource::watchUserPlaylistChanges(std::function<void()> onChange) {
    return UserPlaylistSql::watchUserPlaylistChanges(*m_db, std::move(onChange));
}

} // namespace korvel

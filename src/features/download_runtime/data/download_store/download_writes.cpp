/*
 * Writes the changing state of a download row: status, progress, retry count, paths and schedule.
 * Apart from pauseForLiveRetry, status changes are conditional updates whose WHERE clause says
 * which statuses a row may leave, so the check and the write are one statement. When
 * updateDownloadStatus or completeDownloadIfActive brings a row to completed, the same call copies
 * its file location and size to the media item's physical asset.
 */
#include "features/download_runtime/data/download_store/download_queries.h"

#include "core/database/app_schema.h"
#include "core/database/sql_lists.h"
#include "core/database/sql_names.h"

namespace korvel::DownloadSql {

namespace {
// Statuses a cancel may start from. 'cancelled' is among them, so cancelling twice still matches
// the row and writes its time and message again, whereas a completed row is not in the list and
// stays completed.
const QStringList kCancelSources = {QStringLiteral("pending"), QStringLiteral("queued"), QStringLiteral("downloading"),
                                    QStringLiteral("postProcessing"), QStringLiteral("merging"), QStringLiteral("remuxing"),
                                    QStringLiteral("converting"), QStringLiteral("paused"), QStringLiteral("waitingForNetwork"),
                                    QStringLiteral("cancelled")};
// A finish report counts from 'paused' too, but not from 'queued' or 'waitingForNetwork':
// completeDownloadIfActive returns false for a row in one of those.
const QStringList kCompletionSources = {QStringLiteral("pending"), QStringLiteral("downloading"), QStringLiteral("postProcessing"),
                                        QStringLiteral("merging"), QStringLiteral("remuxing"), QStringLiteral("converting"),
                                        QStringLiteral("paused")};
// 'paused' is left out, so a progress report that arrives after a pause cannot put a speed back on
// the paused row.
const QStringList kProgressStatuses = {QStringLiteral("pending"), QStringLiteral("queued"), QStringLiteral("downloading"),
                                       QStringLiteral("postProcessing"), QStringLiteral("merging"), QStringLiteral("remuxing"),
                                       QStringLiteral("converting"), QStringLiteral("waitingForNetwork")};

// "'a', 'b'" for a fixed list of our own status names.
QString quotedStatuses(const QStringList& values)
{
    QStringList out;
    for (const auto& v : values)
        out << QLatin1Char('\'') + v + QLatin1Char('\'');
    return out.join(QStringLiteral(", "));
}

// Brings the physical asset of a completed download up to date with the row.
void refreshCompletedAsset(DatabaseSession& session, qint64 id, const QDateTime& now)
{
    // This may create the media item and its asset for a download that has none yet, so it comes
    // before the update below, which needs an asset row to match. It throws when the download is
    // gone.
    const QString mediaItemId = mediaItemIdForDownload(session, id);
    const auto row = getDownloadById(session, id);
    if (!row)
        return;
    Companion asset(AppSchema::table(QStringLiteral("physical_assets")));
    asset.set(QStringLiteral("path"), row->text(QStringLiteral("save_path")))
        .set(QStringLiteral("filename"), row->text(QStringLiteral("filename")))
        .set(QStringLiteral("size_bytes"), row->integer(QStringLiteral("total_bytes")))
        .set(QStringLiteral("availability"), QStringLiteral("available"))
        .set(QStringLiteral("updated_at"), now);
    session.update(asset, QStringLiteral("media_item_id = ?1"), {mediaItemId});
}
} // namespace

Companion downloadValues() { return Companion(AppSchema::table(kDownloadsTable)); }

void updateDownloadStatus(DatabaseSession& session, qint64 id, const QString& status, const std::optional<QString>& errorMessage)
{
    const QDateTime at = session.now();
    Companion values = downloadValues();
    values.set(QStringLiteral("status"), status).set(QStringLiteral("updated_at"), at).set(QStringLiteral("error_message"), SqlValue(errorMessage));
    // Cancelling needs a status from the cancel list; other changes need just that the row is not
    // cancelled. So 'downloading' reported for a cancelled row matches nothing and is dropped
    // without an error.
    const QString guard = status == QStringLiteral("cancelled")
        ? QStringLiteral("id = ?1 AND status IN (%1)").arg(quotedStatuses(kCancelSources))
        : QStringLiteral("id = ?1 AND status <> 'cancelled'");
    if (session.update(values, guard, {id}) == 1 && status == QStringLiteral("completed"))
        refreshCompletedAsset(session, id, at);
}

// Compare-and-set on the status: the row changes only if its status is one of `expected` at the
// moment of the write. Of two callers moving the same row from 'queued' to 'downloading', the
// second gets false. Unlike updateDownloadStatus, it leaves the physical asset alone.
bool transitionDownloadStatusIfCurrent(DatabaseSession& session, qint64 id, const QStringList& expected, const QString& status,
                                                        const std::optional<QString>& errorMessage, bool resetProgress)
{
    if (expected.isEmpty())
        return false;
    Companion values = downloadValues();
    values.set(QStringLiteral("status"), status).set(QStringLiteral("updated_at"), session.now()).set(QStringLiteral("error_message"), SqlValue(errorMessage));
    if (resetProgress)
        values.set(QStringLiteral("downloaded_bytes"), 0).set(QStringLiteral("speed"), 0);
    // The id is ?1 and the statuses follow from ?2, so for 'queued' and 'paused' the arguments
    // must be id, 'queued', 'paused', in that order.
    SqlArgs args{id};
    const SqlArgs statusArgs = toArgs(expected);
    args.insert(args.end(), statusArgs.begin(), statusArgs.end());
    return session.update(values, QStringLiteral("id = ?1 AND status IN (%1)").arg(placeholders(2, int(expected.size()))), args) == 1;
}

// Returns false and changes nothing when the row is missing or its status is not a completion
// source. Row and asset are written in one transaction, so a failing refresh does not leave a
// completed row with a stale asset.
bool completeDownloadIfActive(DatabaseSession& session, qint64 id, qint64 downloadedBytes, qint64 totalBytes, const std::optional<QString>& filename)
{
    return session.transaction([&] {
        const QDateTime at = session.now();
        Companion values = downloadValues();
        values.set(QStringLiteral("status"), QStringLiteral("completed"))
            .set(QStringLiteral("downloaded_bytes"), downloadedBytes)
            .set(QStringLiteral("speed"), 0)
            .set(QStringLiteral("error_message"), SqlValue())
            .set(QStringLiteral("updated_at"), at);
        // A total of zero or less keeps the size stored earlier instead of wiping it.
        if (totalBytes > 0)
            values.set(QStringLiteral("total_bytes"), totalBytes);
        if (filename)
            values.set(QStringLiteral("filename"), *filename);
        if (session.update(values, QStringLiteral("id = ?1 AND status IN (%1)").arg(quotedStatuses(kCompletionSources)), {id}) != 1)
            return false;
        // Has to follow the update, because it reads filename and total_bytes back from the row.
        refreshCompletedAsset(session, id, at);
        return true;
    });
}

void updateDownloadProgress(DatabaseSession& session, qint64 id, qint64 downloadedBytes, qint64 speed)
{
    Companion values = downloadValues();
    values.set(QStringLiteral("downloaded_bytes"), downloadedBytes).set(QStringLiteral("speed"), speed).set(QStringLiteral("updated_at"), session.now());
    session.update(values, QStringLiteral("id = ?1 AND status IN (%1)").arg(quotedStatuses(kProgressStatuses)), {id});
}

// Writes the same columns under the same condition as updateDownloadProgress, but as SQL text run
// directly on the connection and built once, on the first call.
void checkpointDownloadProgress(DatabaseSession& session, qint64 id, qint64 downloadedBytes, qint64 speed)
{
    static const QString sql = QStringLiteral("UPDATE downloads SET downloaded_bytes = ?1, speed = ?2, updated_at = ?3 WHERE id = ?4 AND status IN (")
        + quotedStatuses(kProgressStatuses) + QLatin1Char(')');
    session.connection().execute(sql, {downloadedBytes, speed, session.now(), id});
}

// SQLite adds the one to the stored value itself, so no count is read first and two increments
// cannot overwrite each other.
void incrementRetryCount(DatabaseSession& session, qint64 id)
{
    session.connection().write(TableChange::update, kDownloadsTable, QStringLiteral("UPDATE downloads SET retry_count = retry_count + 1, updated_at = ?1 WHERE id = ?2"),
               {session.now(), id});
}

void resetRetryCount(DatabaseSession& session, qint64 id)
{
    Companion values = downloadValues();
    values.set(QStringLiteral("retry_count"), 0).set(QStringLiteral("updated_at"), session.now());
    session.update(values, QStringLiteral("id = ?1"), {id});
}

void updateTempDirPath(DatabaseSession& session, qint64 id, const std::optional<QString>& path)
{
    Companion values = downloadValues();
    values.set(QStringLiteral("temp_dir_path"), SqlValue(path)).set(QStringLiteral("updated_at"), session.now());
    session.update(values, QStringLiteral("id = ?1"), {id});
}

void updateUrl(DatabaseSession& session, qint64 id, const QString& url)
{
    Companion values = downloadValues();
    values.set(QStringLiteral("url"), url).set(QStringLiteral("updated_at"), session.now());
    session.update(values, QStringLiteral("id = ?1"), {id});
}

void updateIsWatched(DatabaseSession& session, qint64 id, bool watched)
{
    Companion values = downloadValues();
    values.set(QStringLiteral("is_watched"), watched).set(QStringLiteral("updated_at"), session.now());
    session.update(values, QStringLiteral("id = ?1"), {id});
}

void updateScheduledAt(DatabaseSession& session, qint64 id, const std::optional<QDateTime>& at)
{
    Companion values = downloadValues();
    values.set(QStringLiteral("scheduled_at"), SqlValue(at)).set(QStringLiteral("updated_at"), session.now());
    session.update(values, QStringLiteral("id = ?1"), {id});
    // A row waiting in the queue that is given a start time waits for that
    // time instead: the queue dispatches queued rows only, the scheduled pass
    // pending ones. Without a time it goes back to the queue.
    Companion status = downloadValues();
    // A row in any other status keeps it: a 'paused' download given a time stores the time and
    // stays paused. updated_at was already written just above.
    status.set(QStringLiteral("status"), at ? QStringLiteral("pending") : QStringLiteral("queued"));
    session.update(status, at ? QStringLiteral("id = ?1 AND status = 'queued'") : QStringLiteral("id = ?1 AND status = 'pending'"),
                   {id});
}

void updateRecurrenceRuleJson(DatabaseSession& session, qint64 id, const std::optional<QString>& ruleJson)
{
    Companion values = downloadValues();
    values.set(QStringLiteral("recurrence_rule_json"), SqlValue(ruleJson)).set(QStringLiteral("updated_at"), session.now());
    session.update(values, QStringLiteral("id = ?1"), {id});
}

void pauseForLiveRetry(DatabaseSession& session, qint64 id, const std::optional<QString>& errorMessage, const QDateTime& at)
{
    // Clears the bytes and the temporary folder, so the row no longer points at parts of the
    // earlier attempt. There is no status condition: the row is paused whatever it was before. The
    // unnumbered placeholders bind in order, so the argument list must follow the text.
    session.connection().write(TableChange::update, kDownloadsTable,
                               QStringLiteral("UPDATE downloads SET status = 'paused', downloaded_bytes = 0, speed = 0, error_message = ?,"
                                              " temp_dir_path = NULL, updated_at = ? WHERE id = ?"),
                               {SqlValue(errorMessage), at, id});
}

} // namespace korvel::DownloadSql

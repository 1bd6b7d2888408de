/*
 * Answers two questions from the database: which downloads are running and how many conversion
 * jobs are unfinished. Each public coroutine hands a plain query function to AppDatabase::run and
 * returns what it yields; the functions work only on the session they are given.
 */
#include "features/shell/presentation/live_downloads_query.h"

#include "core/database/app_database.h"

namespace korvel {

namespace {

const QList<DownloadStatus>& liveStatuses()
{
    static const QList<DownloadStatus> statuses{DownloadStatus::downloading, DownloadStatus::postProcessing,
                                                DownloadStatus::merging, DownloadStatus::remuxing,
                                                DownloadStatus::converting};
    return statuses;
}

QList<DownloadEntity> queryLive(DatabaseSession& session)
{
    // Each placeholder takes its number from the argument count just after the push, so five
    // statuses give IN (?1,?2,?3,?4,?5) and the text stays in step with the arguments when the
    // status list changes.
    SqlArgs args;
    QStringList placeholders;
    for (DownloadStatus status : liveStatuses()) {
        args.push_back(toString(status));
        placeholders << QStringLiteral("?%1").arg(args.size());
    }
    QList<DownloadEntity> live;
    for (const TableRow& row :
         session.rows(QStringLiteral("downloads"), QStringLiteral("WHERE status IN (") + placeholders.join(QLatin1Char(','))
                                                        + QLatin1Char(')'), args)) {
        DownloadEntity entity;
        entity.id = row.integer(QStringLiteral("id"));
        entity.status = DownloadStatusX::fromDbString(row.text(QStringLiteral("status")));
        // A row without a method keeps the value the entity was constructed with.
        entity.downloadMethod = row.optText(QStringLiteral("download_method")).value_or(entity.downloadMethod);
        live.append(entity);
    }
    return live;
}

int countUnfinishedConversions(DatabaseSession& session)
{
    // Lists the ended statuses rather than the running ones, so a job in any other non-null status
    // counts as unfinished.
    return int(session.connection()
                   .scalar(QStringLiteral("SELECT COUNT(id) FROM conversion_jobs"
                                          " WHERE status NOT IN ('completed', 'failed', 'cancelled')"))
                   .toInt());
}

} // namespace

QCoro::Task<QList<DownloadEntity>> readLiveDownloads(AppDatabase& database)
{
    auto reading = database.run(queryLive);
    co_return co_await std::move(reading);
}

QCoro::Task<int> readUnfinishedConversionCount(AppDatabase& database)
{
    auto counting = database.run(countUnfinishedConversions);
    co_return co_await std::move(counting);
}

} // namespace korvel

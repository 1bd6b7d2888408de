/*
 * Adapts services of the container to the ports through which the shell works. The factories at
 * the end choose the providers, and the classes above them forward the calls. Several ports hold a
 * CurrentValue and ask it for the service in each method, so making the port does not need the
 * service yet. The coroutine methods keep the service in a local shared pointer, which holds it
 * alive through the wait even if the port is destroyed meanwhile.
 */
#include "features/shell/wiring/shell_container_ports.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/platform/hard_exit.h"
#include "core/providers/current_value.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/session/session_marker.h"
#include "core/services/notifications/notification_service.h"
#include "core/services/notifications/notification_service_provider.h"
#include "core/utils/async/detach.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/executions/data/execution_engine.h"
#include "features/executions/wiring/execution_engine_providers.h"
#include "features/executions/wiring/execution_port_providers.h"
#include "features/shell/presentation/shell_download_work.h"
#include "features/shell/presentation/shell_execution_runs.h"
#include "features/shell/presentation/shell_native_engine.h"
#include "features/shell/presentation/shell_notifications.h"
#include "features/shell/presentation/shell_pausable_work.h"
#include "features/shell/presentation/shell_process_end.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

namespace korvel {

namespace {

// Holds its service from construction on, unlike the ports below that look theirs up at each call.
class ServiceNotifications final : public ShellNotifications {
public:
    explicit ServiceNotifications(std::shared_ptr<NotificationService> service)
        : m_service(std::move(service))
    {
    }

    QCoro::Task<> notify(QString title, QString body) override
    {
        // The coroutine frame needs its own reference: the member goes with the port, which may
        // end during the wait.
        const std::shared_ptr<NotificationService> service = m_service;
        auto showing = service->show(std::move(title), std::move(body));
        co_await std::move(showing);
    }

private:
    std::shared_ptr<NotificationService> m_service;
};

// The yt-dlp engine is read when asked: the shell exists before the first download.
class YtDlpNativeEngine final : public ShellNativeEngine {
public:
    explicit YtDlpNativeEngine(CurrentValue<YtDlpDataSource> ytdlp)
        : m_ytdlp(ytdlp)
    {
    }

    QCoro::Task<int> activeDownloads() override
    {
        const std::shared_ptr<YtDlpDataSource> ytdlp = m_ytdlp();
        auto counting = ytdlp->activeNativeYouTubeDownloads();
        co_return co_await std::move(counting);
    }
    QCoro::Task<bool> shutdown() override
    {
        const std::shared_ptr<YtDlpDataSource> ytdlp = m_ytdlp();
        auto stopping = ytdlp->shutdownNativeYouTube();
        co_return co_await std::move(stopping);
    }

private:
    CurrentValue<YtDlpDataSource> m_ytdlp;
};

// The downloads' notifier for the scheduled starts, the database for the
// running rows as stored.
class NotifierDownloadWork final : public ShellDownloadWork {
public:
    // The notifier is held weakly, so this port does not prolong its life; the methods that need
    // it have to lock it first.
    NotifierDownloadWork(CurrentValue<AppDatabase> database, std::weak_ptr<DownloadsNotifier> downloads)
        : m_database(database)
        , m_downloads(std::move(downloads))
    {
    }

    QCoro::Task<QList<DownloadEntity>> readLiveDownloads() override
    {
        const std::shared_ptr<AppDatabase> database = m_database();
        // Rows become domain entities inside the callback, so no table row leaves the database
        // session. The lambda captures nothing and so does not depend on this port's lifetime.
        auto reading = database->run([](DatabaseSession& session) {
            QList<DownloadEntity> live;
            for (const TableRow& row : DownloadSql::getRunningDownloads(session))
                live.append(DownloadMapper::toDomain(row));
            return live;
        });
        co_return co_await std::move(reading);
    }
    QCoro::Task<> startDueScheduledDownloads() override
    {
        // The locked pointer keeps the notifier through the wait. If it is already gone, nothing
        // is started and the call simply ends.
        if (const std::shared_ptr<DownloadsNotifier> held = m_downloads.lock()) {
            auto starting = held->checkAndStartScheduledDownloads();
            co_await std::move(starting);
        }
    }
    std::optional<qint64> earliestScheduledDownloadAt() override
    {
        // A notifier that is gone and one with nothing scheduled give the same answer, none.
        const std::shared_ptr<DownloadsNotifier> held = m_downloads.lock();
        const std::optional<Instant> at = held ? held->earliestScheduledDownloadAt() : std::nullopt;
        if (!at)
            return std::nullopt;
        // Whole milliseconds since the epoch of the Instant's clock; the cast drops any fraction,
        // so 1.5009 seconds becomes 1500.
        return std::chrono::duration_cast<std::chrono::milliseconds>(at->time_since_epoch()).count();
    }

private:
    CurrentValue<AppDatabase> m_database;
    std::weak_ptr<DownloadsNotifier> m_downloads;
};

// Both methods return without waiting for the engine: the task is detached with the engine as its
// context, so the caller does not learn when or how it ended.
class EngineExecutionRuns final : public ShellExecutionRuns {
public:
    explicit EngineExecutionRuns(CurrentValue<ExecutionEngine> engine)
        : m_engine(engine)
    {
    }

    void run(QString executionId) override
    {
        const std::shared_ptr<ExecutionEngine> engine = m_engine();
        detach(engine->runPlaylistExecution(std::move(executionId)), engine.get());
    }
    void resumeRecovered() override
    {
        const std::shared_ptr<ExecutionEngine> engine = m_engine();
        detach(engine->resumePlaylistExecutions(), engine.get());
    }

private:
    CurrentValue<ExecutionEngine> m_engine;
};

// The end of this process: analytics and the database of the container,
// the session marker's stamp and the immediate exit.
class ContainerProcessEnd final : public ShellProcessEnd {
public:
    ContainerProcessEnd(CurrentValue<AnalyticsService> analytics, CurrentValue<AppDatabase> database)
        : m_analytics(analytics)
        , m_database(database)
    {
    }

    QCoro::Task<> flushAnalytics() override
    {
        // The service is asked for without a built() test, unlike the database below.
        const std::shared_ptr<AnalyticsService> analytics = m_analytics();
        auto flushing = analytics->flush();
        co_await std::move(flushing);
    }
    QCoro::Task<> closeDatabase() override
    {
        // With no database built there is nothing to close, so the call ends before asking for
        // one.
        if (!m_database.built())
            co_return;
        const std::shared_ptr<AppDatabase> database = m_database();
        auto closing = database->close();
        co_await std::move(closing);
    }
    void stampSessionEnded(const QString& reason) override { SessionMarker::instance().stampEnded(reason); }
    // This waits for none of the other steps, so the caller has to finish the flush, the close and
    // the stamp before it. Exit code 0 reports a normal end.
    void exitNow() override { hardExit(0); }

private:
    CurrentValue<AnalyticsService> m_analytics;
    CurrentValue<AppDatabase> m_database;
};

} // namespace

std::shared_ptr<ShellNotifications> notificationsOver(std::shared_ptr<NotificationService> service)
{
    return std::make_shared<ServiceNotifications>(std::move(service));
}

std::shared_ptr<ShellNativeEngine> nativeEngineFromContainer(ProviderContainer& container)
{
    // Just the handle is made here; the data source is asked for inside the port's methods.
    return std::make_shared<YtDlpNativeEngine>(CurrentValue(container, ytdlpDataSourceProvider));
}

std::shared_ptr<ShellDownloadWork> downloadWorkFromContainer(ProviderContainer& container)
{
    // The two sources differ: the notifier is read now and then held weakly by the port, while the
    // database is asked for when the live rows are read.
    return std::make_shared<NotifierDownloadWork>(CurrentValue(container, databaseProvider),
                                                  container.readShared(downloadsNotifierProvider));
}

std::shared_ptr<ShellExecutionRuns> executionRunsFromContainer(ProviderContainer& container)
{
    return std::make_shared<EngineExecutionRuns>(CurrentValue(container, executionEngineProvider));
}

std::shared_ptr<UpdatePausableWork> pausableWorkFromContainer(ProviderContainer& container)
{
    // All three are read from the container now, so making this port needs them to be available,
    // unlike the ports built on CurrentValue.
    return std::make_shared<ShellPausableWork>(container.readShared(downloadsNotifierProvider),
                                               container.readShared(downloadQueueStoreProvider),
                                               container.readShared(sourceExecutionControlsProvider));
}

std::shared_ptr<ShellProcessEnd> processEndFromContainer(ProviderContainer& container)
{
    // Handles are passed and not the services, which lets closeDatabase() still tell whether a
    // database was built at all.
    return std::make_shared<ContainerProcessEnd>(CurrentValue(container, analyticsServiceProvider),
                                                 CurrentValue(container, databaseProvider));
}

} // namespace korvel

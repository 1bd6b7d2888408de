/*
 * Answers the shell's questions about conversions: a count from the queue in memory, a count from
 * the database, a signal on change and the studio's output folder. Each question reads its service
 * through a CurrentValue at that moment, so one object can serve the shell throughout.
 */
#include "app/conversion_shell_port.h"

#include "core/database/database_provider.h"
#include "core/providers/current_value.h"
#include "core/database/app_database.h"
#include "features/conversion/data/conversion_job_queries.h"
#include "features/conversion/data/conversion_queue_notifier.h"
#include "features/conversion/domain/conversion_job.h"
#include "features/conversion/domain/conversion_providers.h"
#include "features/conversion/presentation/studio_output_dir.h"
#include "features/shell/presentation/shell_conversions.h"

#include <algorithm>

namespace korvel {

namespace {

// Work the shell counts as a running conversion: every job not yet ended.
bool conversionStillUnfinished(ConversionStatus status)
{
    // Decided by exclusion, so a status added later counts as unfinished until it is named here.
    // Of five jobs, two completed and one cancelled, two are counted.
    return status != ConversionStatus::completed && status != ConversionStatus::failed
        && status != ConversionStatus::cancelled;
}

class QueueConversions final : public ShellConversions {
public:
    QueueConversions(CurrentValue<ConversionQueueNotifier> queue, CurrentValue<AppDatabase> database,
                     CurrentValue<StudioOutputDirNotifier> studio)
        : m_queue(queue)
        , m_database(database)
        , m_studio(studio)
    {
    }

    int unfinished() const override
    {
        // The local pointer holds the notifier while its jobs are counted by reference.
        const std::shared_ptr<ConversionQueueNotifier> queue = m_queue();
        const QList<ConversionJob>& jobs = queue->state().jobs;
        return int(std::count_if(jobs.cbegin(), jobs.cend(),
                                 [](const ConversionJob& job) { return conversionStillUnfinished(job.status); }));
    }
    QCoro::Task<int> readUnfinished() override
    {
        // This count comes from the stored jobs and not from the queue's state. The database is
        // held in the frame until the query has ended.
        const std::shared_ptr<AppDatabase> database = m_database();
        auto counting = database->run(ConversionJobSql::countUnfinishedConversionJobs);
        co_return int(co_await std::move(counting));
    }
    void watch(QObject* context, std::function<void()> onChange) override
    {
        // The connection belongs to the notifier of this moment and ends when that notifier or the
        // context is destroyed.
        QObject::connect(m_queue().get(), &StateNotifierBase::stateChanged, context, std::move(onChange));
    }

    StudioFolderPort studioFolder() override
    {
        // Here the notifier is read once and shared by all three parts, so the folder read, the
        // folder set and the changes watched are those of one object, which the lambdas also keep
        // alive.
        const std::shared_ptr<StudioOutputDirNotifier> studio = m_studio();
        return {.dir = [studio] { return studio->dir(); },
                .setDir = [studio](QString dir) { return studio->setDir(std::move(dir)); },
                .notifier = studio};
    }

private:
    CurrentValue<ConversionQueueNotifier> m_queue;
    CurrentValue<AppDatabase> m_database;
    CurrentValue<StudioOutputDirNotifier> m_studio;
};

} // namespace

std::shared_ptr<ShellConversions> conversionsFromContainer(ProviderContainer& container)
{
    return std::make_shared<QueueConversions>(CurrentValue(container, conversionQueueProvider),
                                              CurrentValue(container, databaseProvider),
                                              CurrentValue(container, studioOutputDirProvider));
}

} // namespace korvel

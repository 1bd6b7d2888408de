/*
 * Lets the shell see conversions through its own interface, without knowing the queue or the
 * studio. Each call goes to the container for what it needs: the live count and the change signal
 * come from the queue notifier, the awaited count from the database, and the folder port from the
 * studio's notifier.
 */
#include "features/conversion/wiring/conversion_shell_port.h"

#include "core/database/database_provider.h"
#include "core/providers/provider_container.h"
#include "features/conversion/data/conversion_providers.h"
#include "features/conversion/data/conversion_queue_notifier.h"
#include "features/conversion/domain/conversion_job.h"
#include "features/conversion/studio/studio_output_dir.h"
#include "features/shell/presentation/live_downloads_query.h"
#include "features/shell/presentation/shell_conversions.h"

#include <algorithm>

namespace korvel {

namespace {

// Work the shell counts as a running conversion: every job not yet ended.
bool conversionStillUnfinished(ConversionStatus status)
{
    return status != ConversionStatus::completed && status != ConversionStatus::failed
        && status != ConversionStatus::cancelled;
}

class QueueConversions final : public ShellConversions {
public:
    // Keeps a bare pointer and owns nothing, so the container must outlive this object.
    explicit QueueConversions(ProviderContainer* container)
        : m_container(container)
    {
    }

    int unfinished() const override
    {
        const QList<ConversionJob>& jobs = m_container->read(conversionQueueProvider).state().jobs;
        return int(std::count_if(jobs.cbegin(), jobs.cend(),
                                 [](const ConversionJob& job) { return conversionStillUnfinished(job.status); }));
    }
    QCoro::Task<int> readUnfinished() override
    {
        // `this` is used only before the first suspension; the wait itself rests on the local task
        // alone.
        auto counting = readUnfinishedConversionCount(m_container->read(databaseProvider));
        co_return co_await std::move(counting);
    }
    void watch(QObject* context, std::function<void()> onChange) override
    {
        // Fires on every state change of the queue, also when the count stays the same. The
        // connection ends with `context`, so whatever `onChange` captures must live at least as
        // long as that.
        QObject::connect(&m_container->read(conversionQueueProvider), &StateNotifierBase::stateChanged, context,
                         std::move(onChange));
    }

    StudioFolderPort studioFolder() override
    {
        // Both closures and the port's own field share this pointer, so the notifier lives as long
        // as any of them is held.
        const std::shared_ptr<StudioOutputDirNotifier> studio = m_container->readShared(studioOutputDirProvider);
        return {.dir = [studio] { return studio->dir(); },
                .setDir = [studio](QString dir) { return studio->setDir(std::move(dir)); },
                .notifier = studio};
    }

private:
    ProviderContainer* m_container;
};

} // namespace

std::shared_ptr<ShellConversions> conversionsFromContainer(ProviderContainer& container)
{
    return std::make_shared<QueueConversions>(&container);
}

} // namespace korvel

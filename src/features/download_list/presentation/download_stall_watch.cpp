/*
 * Binds the stall interface to three provider values held by a container, looking each one up when
 * a method is called instead of keeping a result. Changes of the stalls value reach the lists as
 * stallsChanged, through a listener that stays registered for the lifetime of the object.
 */
#include "features/download_list/presentation/download_stall_watch.h"

#include "core/providers/current_value.h"
#include "features/downloads/presentation/download_stall_providers.h"

namespace korvel {

namespace {

// The watchdog's stalls and the engine's answers as they are when asked.
class LiveStallWatch final : public DownloadStallWatch {
public:
    LiveStallWatch(CurrentValue<DownloadStallWatchdog::Stalls> stalls, CurrentValue<DownloadStallWatchdog> watchdog,
                   CurrentFamilyValue<AsyncValue<bool>, qint64> restartSupported)
        : m_stalls(std::move(stalls))
        , m_watchdog(std::move(watchdog))
        , m_restartSupported(std::move(restartSupported))
        , m_listener(m_stalls.listen([this] { Q_EMIT stallsChanged(); })) {}
    // The listener captures this, so it is removed before the object goes; a later change would
    // otherwise call into a destroyed watch.
    ~LiveStallWatch() override { m_stalls.unlisten(m_listener); }

    DownloadStallWatchdog::Stalls stalls() const override { return *m_stalls(); }
    void keepWaiting(qint64 id) override { m_watchdog()->keepWaiting(id); }
    std::shared_ptr<AsyncValue<bool>> restartSupported(qint64 id) override { return m_restartSupported(id)(); }
    void forgetRestartSupported(qint64 id) override { m_restartSupported(id).invalidate(); }

private:
    CurrentValue<DownloadStallWatchdog::Stalls> m_stalls;
    CurrentValue<DownloadStallWatchdog> m_watchdog;
    CurrentFamilyValue<AsyncValue<bool>, qint64> m_restartSupported;
    // Stays declared after m_stalls: members initialise in declaration order, and registering the
    // listener uses m_stalls.
    int m_listener;
};

} // namespace

std::shared_ptr<DownloadStallWatch> DownloadStallWatch::fromContainer(ProviderContainer& container) {
    return std::make_shared<LiveStallWatch>(CurrentValue(container, downloadStallsProvider),
                                            CurrentValue(container, downloadStallWatchdogProvider),
                                            CurrentFamilyValue(container, stallRestartSupportedProvider));
}

} // namespace korvel

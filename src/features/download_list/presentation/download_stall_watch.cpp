#include "features/download_list/presentation/download_stall_watch.h"

#include "core/providers/provider_container.h"
#include "features/downloads/presentation/download_stall_providers.h"

namespace korvel {

namespace {

class ContainerStallWatch final : public DownloadStallWatch {
public:
    explicit ContainerStallWatch(ProviderContainer& container)
        : m_container(container)
        , m_listener(container.listen(downloadStallsProvider, [this] { Q_EMIT stallsChanged(); })) {}
    ~ContainerStallWatch() override { m_container.unlisten(m_listener); }

    DownloadStallWatchdog::Stalls stalls() const override { return m_container.read(downloadStallsProvider); }
    void keepWaiting(qint64 id) override { m_container.read(downloadStallWatchdogProvider).keepWaiting(id); }
    std::shared_ptr<AsyncValue<bool>> restartSupported(qint64 id) override {
        return m_container.readShared(stallRestartSupportedProvider(id));
    }
    void forgetRestartSupported(qint64 id) override { m_container.invalidate(stallRestartSupportedProvider(id)); }

private:
    ProviderContainer& m_container;
    int m_listener;
};

} // namespace

std::shared_ptr<DownloadStallWatch> DownloadStallWatch::fromContainer(ProviderContainer& container) {
    return std::make_shared<ContainerStallWatch>(container);
}

} // namespace korvel

#pragma once

#include "core/providers/current_value.h"
#include "features/executions/data/execution_engine_ports.h"

#include <QString>
#include <memory>

namespace korvel {

class AutoLaunchController;
class DownloadsNotifier;
class NavigationNotifier;

// The downloads state's commands; a command answers false once the state is gone.
class AppExecutionDownloads final : public ExecutionDownloads {
public:
    explicit AppExecutionDownloads(std::weak_ptr<DownloadsNotifier> downloads)
        : m_downloads(std::move(downloads)) {}

    QCoro::Task<bool> cancel(qint64 downloadId) override;
    QCoro::Task<std::optional<bool>> pause(qint64 downloadId) override;
    QCoro::Task<std::optional<bool>> resume(qint64 downloadId) override;
    QCoro::Task<bool> resumeDeferredLive(qint64 downloadId) override;

private:
    std::weak_ptr<DownloadsNotifier> m_downloads;
};

// The registration of the app at login, read afresh on each question, and
// the settings screen that holds its switch.
class AppLaunchAtLoginNotice final : public LaunchAtLoginNotice {
public:
    AppLaunchAtLoginNotice(CurrentValue<AutoLaunchController> registration,
                           CurrentValue<NavigationNotifier> navigation)
        : m_registration(std::move(registration))
        , m_navigation(std::move(navigation)) {}

    QCoro::Task<bool> enabled() override;
    void openStartupSettings() override;

private:
    CurrentValue<AutoLaunchController> m_registration;
    CurrentValue<NavigationNotifier> m_navigation;
};

} // namespace korvel

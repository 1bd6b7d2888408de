#pragma once

#include "core/providers/current_value.h"
#include "features/executions/data/execution_engine_ports.h"

#include <QString>
#include <memory>

namespace korvel {

class AutoLaunchController;
class DownloadSubmitter;
class DownloadsNotifier;
class ExtractionHistoryNotifier;
class NavigationNotifier;
class SettingsNotifier;
class SourceExecutionNotificationDeliveryService;

// The downloads state's commands and the settings' parallel downloads; a
// command answers false once the state is gone.
class AppExecutionDownloads final : public ExecutionDownloads {
public:
    AppExecutionDownloads(std::weak_ptr<DownloadsNotifier> downloads, std::weak_ptr<SettingsNotifier> settings)
        : m_downloads(std::move(downloads))
        , m_settings(std::move(settings)) {}

    QCoro::Task<bool> cancel(qint64 downloadId) override;
    QCoro::Task<std::optional<bool>> pause(qint64 downloadId) override;
    QCoro::Task<std::optional<bool>> resume(qint64 downloadId) override;
    QCoro::Task<bool> resumeDeferredLive(qint64 downloadId) override;
    int maxConcurrent() const override;

private:
    std::weak_ptr<DownloadsNotifier> m_downloads;
    std::weak_ptr<SettingsNotifier> m_settings;
};

// Previews through the submitter, failing when it fetched nothing, and the
// extraction history.
class AppExecutionMedia final : public ExecutionMedia {
public:
    AppExecutionMedia(std::weak_ptr<DownloadSubmitter> submitter, std::weak_ptr<ExtractionHistoryNotifier> history)
        : m_submitter(std::move(submitter))
        , m_history(std::move(history)) {}

    QCoro::Task<VideoPreview> preview(QString url) override;
    QCoro::Task<void> recordExtraction(QString url, VideoInfo info) override;

private:
    std::weak_ptr<DownloadSubmitter> m_submitter;
    std::weak_ptr<ExtractionHistoryNotifier> m_history;
};

// The source executions' notification delivery.
class AppExecutionNotifications final : public ExecutionNotifications {
public:
    explicit AppExecutionNotifications(std::shared_ptr<SourceExecutionNotificationDeliveryService> delivery)
        : m_delivery(std::move(delivery)) {}

    QCoro::Task<void> publishPending() override;

private:
    std::shared_ptr<SourceExecutionNotificationDeliveryService> m_delivery;
};

// The Library Root the library's settings hold, read afresh each time.
class AppExecutionLibraryRoot final : public ExecutionLibraryRoot {
public:
    explicit AppExecutionLibraryRoot(CurrentValue<QString> root)
        : m_root(std::move(root)) {}

    QString libraryRoot() const override;

private:
    CurrentValue<QString> m_root;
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

#pragma once

#include "core/network/connectivity_service.h"
#include "features/download_runtime/data/download_store/download_network_probe.h"
#include "features/download_runtime/domain/runtime/download_stall_watchdog.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/notice_texts.h"
#include "features/media_output/domain/media_output_progress.h"

#include <memory>

namespace korvel::test {

// Start-up recovery that finds nothing to recover.
class NoStartupRecovery final : public DownloadStartupRecoveryStep {
public:
    QCoro::Task<Result<qint64>> recoverDownloadsOnStartup() override { co_return Result<qint64>::success(0); }
};

// Events and rating prompts that go nowhere.
class QuietOutlets final : public DownloadEvents, public RatingPrompt {
public:
    void track(const QString&, const QVariantMap&) override {}
    void trackDiagnostic(const QString&, const QVariantMap&) override {}
    void offer() override {}
};

// Download notifications that go nowhere, in texts that read as their keys.
class QuietNotifications final : public NoticeTexts,
                                 public DownloadInAppNotifications,
                                 public DownloadSystemNotifications {
public:
    QString text(const QString& key, const QMap<QString, QString>&) const override { return key; }
    QCoro::Task<> add(DownloadNotificationMessage) override { co_return; }
    QCoro::Task<bool> isWindowFocused() override { co_return false; }
    QCoro::Task<> show(DownloadNotificationMessage) override { co_return; }
    QCoro::Task<> dismiss(QString) override { co_return; }
};

// A Wi-Fi network that stays up and answers.
class SteadyWifi final : public ConnectivityService, public DownloadNetworkProbe {
public:
    QCoro::Task<QList<ConnectionKind>> checkConnectivity() override { co_return QList{ConnectionKind::wifi}; }
    QCoro::Task<bool> isWifi() override { co_return true; }
    QCoro::Task<bool> isInternetReachable() override { co_return true; }
    QCoro::Task<bool> hasLink() override { co_return true; }
};

// The notifier's outlets a test does not look at, bound into `deps` on its
// timers and clock: events, log lines, notifications and rating prompts go nowhere, start-up
// recovery finds nothing, no encode reports come, the Wi-Fi network is up and
// a stall watchdog watches the rows.
inline void bindQuietNotifierOutlets(DownloadsNotifierDeps& deps) {
    const auto outlets = std::make_shared<QuietOutlets>();
    deps.events = outlets;
    deps.ratingPrompt = outlets;
    const auto notifications = std::make_shared<QuietNotifications>();
    deps.notifications.texts = notifications;
    deps.notifications.inApp = notifications;
    deps.notifications.desktop = notifications;
    deps.startupRecovery = std::make_shared<NoStartupRecovery>();
    deps.mediaOutputProgress = std::make_shared<MediaOutputProgress>(deps.clock);
    deps.stallWatchdog = std::make_shared<DownloadStallWatchdog>(deps.timers, deps.clock);
    deps.log = [](LogLevel, const QString&) {};
    const auto network = std::make_shared<SteadyWifi>();
    deps.connectivity = network;
    deps.network = network;
}

} // namespace korvel::test

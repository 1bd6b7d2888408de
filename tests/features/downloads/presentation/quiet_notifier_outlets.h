#pragma once

#include "core/network/connectivity_service.h"
#include "features/download_model/domain/services/download_texts.h"
#include "features/download_runtime/data/download_store/download_network_probe.h"
#include "features/download_runtime/domain/runtime/download_stall_watchdog.h"
#include "features/downloads/domain/fresh_link_source.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/media_output/domain/media_output_progress.h"

#include <functional>
#include <memory>
#include <stdexcept>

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
class QuietNotifications final : public DownloadTexts,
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

// The fresh links a test scripts; an unscripted answer fails, the way an
// unreachable resolver or extractor does.
class FakeFreshLinkSource final : public FreshLinkSource {
public:
    std::function<QCoro::Task<Result<QList<ResolvedMediaItem>>>(QString url)> resolveTikTok;
    std::function<QCoro::Task<Result<VideoInfo>>(ExtractionRequest request)> extract;

    QCoro::Task<Result<QList<ResolvedMediaItem>>> tikTokPostItems(QString postUrl) override {
        if (!resolveTikTok)
            co_return Result<QList<ResolvedMediaItem>>::failure(unscripted());
        co_return co_await resolveTikTok(std::move(postUrl));
    }
    QCoro::Task<Result<VideoInfo>> reextract(ExtractionRequest request) override {
        if (!extract)
            co_return Result<VideoInfo>::failure(unscripted());
        co_return co_await extract(std::move(request));
    }

private:
    static std::exception_ptr unscripted() {
        return std::make_exception_ptr(std::runtime_error("no fresh link scripted"));
    }
};

// The notifier's outlets a test does not look at, bound into `deps` on its
// timers and clock: events, log lines, notifications and rating prompts go nowhere, start-up
// recovery finds nothing, no encode reports come, the Wi-Fi network is up,
// a stall watchdog watches the rows and, unless the test brings its own, no
// fresh link is found for an expired one.
inline void bindQuietNotifierOutlets(DownloadsNotifierDeps& deps) {
    if (!deps.linkSources)
        deps.linkSources = std::make_shared<FakeFreshLinkSource>();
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

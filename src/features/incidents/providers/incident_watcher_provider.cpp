/*
 * Assembles the incident watcher, the list of failed rows and the failure advice from the
 * application's services. The classes themselves receive plain callbacks in a Deps structure, and
 * this code decides how each callback finds its target. Most notifiers are held weakly and locked
 * per call, with an empty or false answer when they are gone, while the tools and timers are
 * shared. Values that are costly or may be replaced are resolved through CurrentValue only when a
 * callback runs.
 */
#include "features/incidents/providers/incident_watcher_provider.h"

#include "core/binaries/binary_manager.h"
#include "core/binaries/tool_availability_providers.h"
#include "core/binaries/tool_path_waiter.h"
#include "core/binaries/tool_providers.h"
#include "core/binaries/ytdlp_update_coordinator.h"
#include "core/binaries/ytdlp_version_service.h"
#include "core/config/app_constants.h"
#include "core/providers/app/app_providers.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/utils/async/detach.h"
#include "features/crash_signals/domain/download_status_rows.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/incidents/providers/download_retry_wait.h"
#include "features/incidents/providers/incident_fix_desktop.h"
#include "features/incidents/data/failure_advice_notifier.h"
#include "features/incidents/data/incident_feed_notifier.h"
#include "features/incidents/data/incident_providers.h"
#include "features/incidents/data/incident_rows.h"
#include "features/incidents/data/incident_watcher.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/data/support_providers.h"

#include <QRandomGenerator>

namespace korvel {

namespace {

QCoro::Task<std::optional<QString>> installedEngine(std::shared_ptr<BinaryManager> tools,
                                                    std::shared_ptr<TimerSource> timers)
{
    // `tools` is a parameter taken by value, so it lives in the coroutine frame and the reference
    // passed here stays valid until the reading ends.
    auto reading = installedYtdlpVersion(*tools, std::move(timers));
    co_return co_await std::move(reading);
}

// The newest engine the managed tools could install: none for the copy
// shipped with the application, and none on any failure.
QCoro::Task<std::optional<QString>> installableEngine(std::shared_ptr<BinaryManager> tools,
                                                      std::shared_ptr<YtDlpVersionService> versions)
{
    // Declared outside the try block so that a bundled copy, a failure and a fetched version all
    // leave through the one return below.
    std::optional<QString> latest;
    try {
        auto asking = tools->isBundled(BinaryType::ytDlp);
        const bool bundled = co_await std::move(asking);
        // For a bundled copy the version lookup is skipped altogether, so no fetch is made.
        if (!bundled) {
            auto fetching = versions->fetchLatestVersion();
            latest = co_await std::move(fetching);
        }
    } catch (...) {
        // Failures become "none" and do not reach the watcher, which sees the same answer as for a
        // bundled copy.
        latest.reset();
    }
    co_return latest;
}

QCoro::Task<> updateEngine(std::shared_ptr<YtdlpUpdateCoordinator> coordinator,
                           CurrentValue<AsyncValue<std::optional<QString>>> version)
{
    auto running = coordinator->run(true);
    co_await std::move(running);
    // The version is invalidated only after the update has finished; earlier, a reader could store
    // the old version again. If the update throws, this line is not reached and the known version
    // stays.
    version.invalidate();
}

IncidentSupportLink supportLink(const std::shared_ptr<SupportLocalNotifier>& local,
                                const std::shared_ptr<MessagesPanelNotifier>& panel)
{
    // The link is kept by the watcher, so weak pointers avoid tying the life of the support
    // notifiers to it.
    const std::weak_ptr<SupportLocalNotifier> weak = local;
    IncidentSupportLink link;
    link.flags = [weak] {
        const auto target = weak.lock();
        // Without a notifier the watcher sees an empty list, the same as when nobody has asked to
        // be told.
        return target ? target->state().flags : QList<TellMeFlag>();
    };
    link.setFlag = [weak](TellMeFlag flag) -> QCoro::Task<> {
        // `target` is a local of the coroutine and so keeps the notifier alive across the await,
        // even if its other owners let go meanwhile.
        if (const auto target = weak.lock()) {
            auto storing = target->setFlag(std::move(flag));
            co_await std::move(storing);
        }
    };
    link.removeFlag = [weak](QString key) -> QCoro::Task<> {
        if (const auto target = weak.lock()) {
            auto removing = target->removeFlag(std::move(key));
            co_await std::move(removing);
        }
    };
    link.factsFor = [weak](const QString& failureId) -> std::optional<FailureFacts> {
        const auto target = weak.lock();
        return target ? target->state().failureFacts(failureId) : std::nullopt;
    };
    link.addLine = [weak](const QString& kind, const QMap<QString, QString>& args) {
        // The callback returns nothing that could be awaited, so the write is detached, with the
        // notifier as its context.
        if (const auto target = weak.lock())
            detach(target->addLine(kind, {}, std::nullopt, args), target.get());
    };
    const std::weak_ptr<MessagesPanelNotifier> weakPanel = panel;
    link.openMessages = [weakPanel] {
        if (const auto target = weakPanel.lock())
            target->open();
    };
    return link;
}

} // namespace

const Provider<IncidentWatcherDesktop> incidentWatcherDesktopProvider(QStringLiteral("incidentWatcherDesktopProvider"),
                                                                      [](ProviderRef& ref) { return incidentFixDesktop(ref); });

const Provider<IncidentRows> incidentRowsProvider(QStringLiteral("incidentRowsProvider"), [](ProviderRef& ref) {
    const std::weak_ptr<DownloadsNotifier> downloads = ref.watchShared(downloadsNotifierProvider);
    // The watch gets a function and not a list, so each refresh reads the downloads as they are
    // then. If the notifier is gone it sees an empty list.
    auto* watch = new DownloadStatusWatch([downloads] {
        const auto source = downloads.lock();
        return source ? source->state().downloads : DownloadRecords();
    });
    // With the watch as the receiver, the connection ends when the watch is deleted.
    if (const auto source = downloads.lock())
        QObject::connect(source.get(), &StateNotifierBase::stateChanged, watch, &DownloadStatusWatch::refresh);
    auto rows = std::make_shared<IncidentRows>(watch);
    // Hands the raw pointer to the rows object, which deletes the watch along with itself. Without
    // this line nobody would own it.
    watch->setParent(rows.get());
    return rows;
});

const Provider<IncidentWatcher> incidentWatcherProvider(QStringLiteral("incidentWatcherProvider"), [](ProviderRef& ref) {
    // Copied by value, so the callbacks below carry their own copy of the desktop functions.
    const IncidentWatcherDesktop desktop = *ref.watchShared(incidentWatcherDesktopProvider);
    const auto feed = ref.watchShared(incidentFeedProvider);
    const std::weak_ptr<IncidentFeedNotifier> weakFeed = feed;
    const std::weak_ptr<StateCell<bool>> enabled = ref.watchShared(messagesEnabledProvider);
    const auto tools = ref.watchShared(binaryManagerProvider);
    const auto versions = ref.watchShared(ytdlpVersionServiceProvider);
    const auto coordinator = ref.watchShared(ytdlpUpdateCoordinatorProvider);
    const auto timers = ref.watchShared(timerSourceProvider);
    // These three are resolved when called, not while the watcher is being built, so creating the
    // watcher does not by itself create the providers behind them.
    const CurrentValue rows(ref.container(), incidentRowsProvider);
    const CurrentValue downloads(ref.container(), downloadsNotifierProvider);
    const CurrentValue version(ref.container(), binaryVersionProvider(BinaryType::ytDlp));

    IncidentWatcher::Deps deps;
    deps.clock = ref.watchShared(clockProvider);
    deps.timers = timers;
    // bounded() excludes its upper limit, so one is added to include `bound`: for 5 the result
    // lies between 0 and 5, and for 0 it is 0.
    deps.random = [](int bound) { return int(QRandomGenerator::global()->bounded(bound + 1)); };
    deps.messagesEnabled = [enabled] {
        const auto cell = enabled.lock();
        return cell && cell->state();
    };
    // A desktop without this function counts as having notifications switched off.
    deps.notificationsEnabled = [desktop] { return desktop.notificationsEnabled && desktop.notificationsEnabled(); };
    deps.refreshFeed = [weakFeed](bool force) -> QCoro::Task<> {
        // The local shared pointer keeps the feed alive until the refresh ends. With the feed
        // gone, the task completes at once without an error.
        if (const auto target = weakFeed.lock()) {
            auto refreshing = target->refresh(force);
            co_await std::move(refreshing);
        }
    };
    deps.feed = [weakFeed] {
        const auto target = weakFeed.lock();
        // The empty feed stands in for a missing one, so the watcher needs no separate case for
        // it.
        return target ? target->state() : IncidentFeedDto::empty();
    };
    // The downloads are read when a tick or a try-again needs them, not when
    // the start-up starts the watcher.
    deps.failedRows = [rows] { return rows()->failed(); };
    deps.support = supportLink(ref.watchShared(supportLocalProvider), ref.watchShared(messagesPanelProvider));
    deps.installedEngine = [tools, timers] { return installedEngine(tools, timers); };
    // The services are captured as shared pointers, since a fetch or an update can run long and
    // must not lose them midway.
    deps.installableEngine = [tools, versions] { return installableEngine(tools, versions); };
    deps.updateEngine = [coordinator, version] { return updateEngine(coordinator, version); };
    deps.notify = [desktop](FixNotification notification) {
        if (desktop.notify)
            desktop.notify(std::move(notification));
    };
    // The task is returned even when the desktop has no such function, so the watcher can await it
    // in both cases.
    deps.showWindow = [desktop]() -> QCoro::Task<> {
        if (desktop.showWindow) {
            auto showing = desktop.showWindow();
            co_await std::move(showing);
        }
    };
    // The downloads notifier is looked up anew for each retry, so a retry acts on the current one.
    deps.retryAndWait = [downloads, timers](qint64 id) { return retryAndWait(downloads(), timers, id); };
    auto watcher = std::make_shared<IncidentWatcher>(std::move(deps));
    // The handler shares ownership, so the watcher still exists when the container disposes of the
    // provider and dispose() can run on it.
    ref.onDispose([watcher] { watcher->dispose(); });
    return watcher;
});

const Provider<FailureAdviceNotifier> failureAdviceProvider(QStringLiteral("failureAdviceProvider"), [](ProviderRef& ref) {
    FailureAdviceNotifier::Deps deps;
    deps.preferences = ref.watchShared(sharedPreferencesProvider);
    deps.clock = ref.watchShared(clockProvider);
    deps.appVersion = [] { return AppConstants::version(); };
    const std::weak_ptr<StateCell<QList<FeedAdvice>>> feed = ref.watchShared(feedAdviceProvider);
    // Two cases give no advice here: the feed cell is gone, or publishedAdvice() finds nothing for
    // this version and error code.
    deps.feedAdviceFor = [feed](const QString& errorCode) -> std::optional<FeedAdvice> {
        const auto advice = feed.lock();
        if (!advice)
            return std::nullopt;
        return publishedAdvice(advice->state(), AppConstants::version(), errorCode);
    };
    const std::weak_ptr<AnalyticsService> analytics = ref.readShared(analyticsServiceProvider);
    deps.track = [analytics](const QString& event, const QVariantMap& properties) {
        // Events of the advice are filed under diagnostics; if the analytics service is gone they
        // are dropped silently.
        if (const auto service = analytics.lock())
            service->track(event, properties, AnalyticsService::Category::diagnostics);
    };
    auto advice = std::make_shared<FailureAdviceNotifier>(std::move(deps));
    const std::weak_ptr<DownloadsNotifier> downloads = ref.watchShared(downloadsNotifierProvider);
    // Connected only after the notifier exists, since it is both the receiver and the target.
    // Downloads already in the list are first observed at the next state change.
    if (const auto source = downloads.lock()) {
        // `target` is a raw pointer, which is enough because the notifier is also the receiver: Qt
        // removes the connection when it is destroyed. A shared pointer here would keep it alive
        // for as long as the connection lasts.
        QObject::connect(source.get(), &StateNotifierBase::stateChanged, advice.get(), [target = advice.get(), downloads] {
            if (const auto list = downloads.lock())
                target->observe(list->state().downloads);
        });
    }
    return advice;
});

} // namespace korvel

/*
 * Supplies the incident watcher and the failure advice with everything they need from the rest of
 * the application. Small adapters translate the watcher's ports into calls on the feed, the
 * support notifiers, the managed tools and the downloads, and the providers at the end put them
 * together. Adapters over notifiers mostly hold them weakly and answer with an empty value once
 * they are gone, so the watcher need not check for that itself. The rows, the retries and the
 * advice all start from the same downloads.
 */
#include "features/incidents/wiring/incident_watcher_provider.h"

#include "core/binaries/binary_manager.h"
#include "core/binaries/tool_availability_providers.h"
#include "core/binaries/tool_path_waiter.h"
#include "core/binaries/tool_providers.h"
#include "core/binaries/ytdlp_update_coordinator.h"
#include "core/binaries/ytdlp_version_service.h"
#include "core/config/app_constants.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/utils/async/detach.h"
#include "core/utils/random/system_random.h"
#include "features/crash_signals/domain/download_status_rows.h"
#include "features/crash_signals/wiring/crash_signals_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/incidents/data/failure_advice_notifier.h"
#include "features/incidents/data/incident_feed_notifier.h"
#include "features/incidents/data/incident_rows.h"
#include "features/incidents/data/incident_watcher.h"
#include "features/incidents/domain/incident_providers.h"
#include "features/incidents/wiring/download_retry_wait.h"
#include "features/incidents/presentation/incident_actions.h"
#include "features/incidents/wiring/incident_fix_desktop.h"
#include "features/support/domain/messages_panel_ports.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/domain/support_providers.h"

namespace korvel {

namespace {

// Takes the tools by shared pointer although the reading wants a reference: the copy in the
// coroutine frame keeps them alive while the reading is suspended.
QCoro::Task<std::optional<QString>> installedEngine(std::shared_ptr<BinaryManager> tools,
                                                    std::shared_ptr<TimerSource> timers)
{
    auto reading = installedYtdlpVersion(*tools, std::move(timers));
    co_return co_await std::move(reading);
}

// The newest engine the managed tools could install: none for the copy
// shipped with the application, and none on any failure.
QCoro::Task<std::optional<QString>> installableEngine(std::shared_ptr<BinaryManager> tools,
                                                      std::shared_ptr<YtDlpVersionService> versions)
{
    std::optional<QString> latest;
    try {
        auto asking = tools->isBundled(BinaryType::ytDlp);
        const bool bundled = co_await std::move(asking);
        // For a bundled engine the latest version is not even fetched, since it could not be
        // installed over the shipped copy.
        if (!bundled) {
            auto fetching = versions->fetchLatestVersion();
            latest = co_await std::move(fetching);
        }
    } catch (...) {
        // Both awaits are inside the try, so a failed check for the bundled copy ends like a
        // failed fetch: with none, not with an exception in the watcher.
        latest.reset();
    }
    co_return latest;
}

// Answers which engine is installed, which one could be, and runs the update between them. It owns
// the tools, the version service and the coordinator, because its coroutines use them across
// suspensions.
class ManagedToolsEngine final : public IncidentEngine {
public:
    ManagedToolsEngine(std::shared_ptr<BinaryManager> tools, std::shared_ptr<YtDlpVersionService> versions,
                       std::shared_ptr<YtdlpUpdateCoordinator> coordinator, std::shared_ptr<TimerSource> timers,
                       CurrentValue<AsyncValue<std::optional<QString>>> version)
        : m_tools(std::move(tools))
        , m_versions(std::move(versions))
        , m_coordinator(std::move(coordinator))
        , m_timers(std::move(timers))
        , m_version(std::move(version))
    {
    }
    QCoro::Task<std::optional<QString>> installedVersion() override { return installedEngine(m_tools, m_timers); }
    QCoro::Task<std::optional<QString>> installableVersion() override { return installableEngine(m_tools, m_versions); }
    QCoro::Task<> update() override
    {
        auto running = m_coordinator->run(true);
        co_await std::move(running);
        // Must follow the run: a version read again before it would still be the old engine's, and
        // the readers of the version provider would keep it.
        m_version.invalidate();
    }

private:
    std::shared_ptr<BinaryManager> m_tools;
    std::shared_ptr<YtDlpVersionService> m_versions;
    std::shared_ptr<YtdlpUpdateCoordinator> m_coordinator;
    std::shared_ptr<TimerSource> m_timers;
    CurrentValue<AsyncValue<std::optional<QString>>> m_version;
};

class NotifierFeedSource final : public IncidentFeedSource {
public:
    explicit NotifierFeedSource(std::weak_ptr<IncidentFeedNotifier> feed)
        : m_feed(std::move(feed))
    {
    }
    QCoro::Task<> refresh(bool force) override
    {
        // The locked pointer lives through the await, so the notifier cannot be destroyed in the
        // middle of its refresh. With no notifier the task completes at once, and feed() then
        // gives the empty feed.
        if (const auto target = m_feed.lock()) {
            auto refreshing = target->refresh(force);
            co_await std::move(refreshing);
        }
    }
    IncidentFeedDto feed() override
    {
        const auto target = m_feed.lock();
        return target ? target->state() : IncidentFeedDto::empty();
    }

private:
    std::weak_ptr<IncidentFeedNotifier> m_feed;
};

// The watcher's view of support: whether messages are enabled, the stored flags, the failure
// facts, the local lines and the panel. Once a target is gone, reads give false, an empty list or
// none, and writes complete without effect.
class LocalSupportLink final : public IncidentSupportLink {
public:
    LocalSupportLink(std::weak_ptr<StateCell<bool>> enabled, std::weak_ptr<SupportLocalNotifier> local,
                     std::weak_ptr<MessagesPanelNotifier> panel)
        : m_enabled(std::move(enabled))
        , m_local(std::move(local))
        , m_panel(std::move(panel))
    {
    }
    bool messagesEnabled() override
    {
        const auto cell = m_enabled.lock();
        return cell && cell->state();
    }
    QList<TellMeFlag> flags() override
    {
        const auto target = m_local.lock();
        return target ? target->state().flags : QList<TellMeFlag>();
    }
    QCoro::Task<> setFlag(TellMeFlag flag) override
    {
        // The flag is awaited, unlike addLine below, so the watcher can carry on knowing that the
        // call to store it has finished.
        if (const auto target = m_local.lock()) {
            auto storing = target->setFlag(std::move(flag));
            co_await std::move(storing);
        }
    }
    QCoro::Task<> removeFlag(QString key) override
    {
        if (const auto target = m_local.lock()) {
            auto removing = target->removeFlag(std::move(key));
            co_await std::move(removing);
        }
    }
    std::optional<FailureFacts> factsFor(const QString& failureId) override
    {
        const auto target = m_local.lock();
        return target ? target->state().failureFacts(failureId) : std::nullopt;
    }
    void addLine(LocalLineKind kind, const QMap<QString, QString>& args) override
    {
        // Adding a line returns nothing to the watcher, so the task is detached and the watcher
        // goes on before it may be finished.
        if (const auto target = m_local.lock())
            detach(target->addLine(kind, args), target.get());
    }
    void openMessages() override
    {
        if (const auto target = m_panel.lock())
            target->open();
    }

private:
    std::weak_ptr<StateCell<bool>> m_enabled;
    std::weak_ptr<SupportLocalNotifier> m_local;
    std::weak_ptr<MessagesPanelNotifier> m_panel;
};

// The downloads are read when a tick or a try-again needs them, not when
// the start-up starts the watcher.
class ListedIncidentDownloads final : public IncidentDownloads {
public:
    ListedIncidentDownloads(CurrentValue<IncidentRows> rows, CurrentValue<DownloadsNotifier> downloads,
                            std::shared_ptr<TimerSource> timers)
        : m_rows(std::move(rows))
        , m_downloads(std::move(downloads))
        , m_timers(std::move(timers))
    {
    }
    // Returns a copy of the list, so the watcher can go through it while downloads change.
    QList<FailedRow> failedRows() override { return m_rows()->failed(); }
    QCoro::Task<std::optional<bool>> retryAndWait(qint64 id) override
    {
        // The namespace is needed because this method hides the free function of the same name. No
        // limit is passed, so the default of 900 seconds applies: a download still running after
        // 15 minutes gives none.
        return korvel::retryAndWait(m_downloads(), m_timers, id);
    }

private:
    CurrentValue<IncidentRows> m_rows;
    CurrentValue<DownloadsNotifier> m_downloads;
    std::shared_ptr<TimerSource> m_timers;
};

// The advice the feed holds now for the running version.
class FeedPublishedAdvice final : public PublishedAdvice {
public:
    explicit FeedPublishedAdvice(std::weak_ptr<StateCell<QList<FeedAdvice>>> feed)
        : m_feed(std::move(feed))
    {
    }
    std::optional<FeedAdvice> adviceFor(const QString& errorCode) const override
    {
        const auto advice = m_feed.lock();
        if (!advice)
            return std::nullopt;
        // Chosen afresh from the whole list at each call, by the running version and the error
        // code, so advice that arrives or is withdrawn counts from the next call on.
        return publishedAdvice(advice->state(), AppConstants::version(), errorCode);
    }

private:
    std::weak_ptr<StateCell<QList<FeedAdvice>>> m_feed;
};

// The advice's events as diagnostics analytics, while the service is there.
class AnalyticsAdviceEvents final : public AdviceEvents {
public:
    explicit AnalyticsAdviceEvents(std::weak_ptr<AnalyticsService> analytics)
        : m_analytics(std::move(analytics))
    {
    }
    void track(const QString& event, const QVariantMap& properties) override
    {
        // Events are dropped once the service is gone; giving advice does not depend on their
        // being sent.
        if (const auto service = m_analytics.lock())
            service->track(event, properties, AnalyticsService::Category::diagnostics);
    }

private:
    std::weak_ptr<AnalyticsService> m_analytics;
};

// The failure section's failed rows as the messages composer attaches
// them, and its way to the panel with a row's card.
class IncidentFailureRows final : public SupportFailureRows {
public:
    IncidentFailureRows(const std::shared_ptr<IncidentRows>& rows, std::weak_ptr<MessagesPanelNotifier> panel)
        : m_rows(rows)
        , m_panel(std::move(panel))
    {
        // Passes the rows' own signal on as a state change, which is what listeners of the support
        // interface connect to.
        connect(rows.get(), &IncidentRows::changed, this, &StateNotifierBase::stateChanged);
    }

    QList<FailedRow> failedRows() const override
    {
        const auto rows = m_rows.lock();
        return rows ? rows->failed() : QList<FailedRow>();
    }
    void talkAbout(const FailedRow& row, const std::optional<FailureFacts>& facts) override
    {
        const auto rows = m_rows.lock();
        const auto panel = m_panel.lock();
        // Both are needed: the rows for the failure being discussed and the panel to open with it.
        // With either gone, nothing opens.
        if (rows && panel)
            openTalkToPerson(*rows, *panel, row, facts);
    }

private:
    std::weak_ptr<IncidentRows> m_rows;
    std::weak_ptr<MessagesPanelNotifier> m_panel;
};

// Beside the rows' provider, which the running application reads.
class IncidentFailureRowsPart final : public LinkedPart<SupportFailureRows> {
public:
    std::shared_ptr<SupportFailureRows> build(ProviderRef& ref) const override
    {
        return std::make_shared<IncidentFailureRows>(ref.watchShared(incidentRowsProvider),
                                                     ref.readShared(messagesPanelProvider));
    }
};

const IncidentFailureRowsPart incidentFailureRowsPart;

} // namespace

const Provider<IncidentWatcherDesktop> incidentWatcherDesktopProvider(QStringLiteral("incidentWatcherDesktopProvider"),
                                                                      [](ProviderRef& ref) { return incidentFixDesktop(ref); });

// Built over the watched download statuses, and shared by the watcher, the failure cards and the
// messages composer, which therefore agree on what has failed.
const Provider<IncidentRows> incidentRowsProvider(QStringLiteral("incidentRowsProvider"), [](ProviderRef& ref) {
    return std::make_shared<IncidentRows>(ref.watchShared(downloadStatusWatchProvider));
});

// The same object as incidentRowsProvider under its base interface, not a second list. The return
// type is spelled out so that the lambda converts the pointer.
const Provider<FailureRows> failureRowsProvider(QStringLiteral("failureRowsProvider"),
                                                [](ProviderRef& ref) -> std::shared_ptr<FailureRows> {
                                                    return ref.watchShared(incidentRowsProvider);
                                                });

const Provider<IncidentWatcher> incidentWatcherProvider(QStringLiteral("incidentWatcherProvider"), [](ProviderRef& ref) {
    // One timer source serves the engine reading, the retry limit and the watcher itself, so
    // whatever the provider supplies governs all three.
    const auto timers = ref.watchShared(timerSourceProvider);
    IncidentWatcherPorts ports;
    ports.random = std::make_shared<SystemRandom>();
    ports.feed = std::make_shared<NotifierFeedSource>(ref.watchShared(incidentFeedProvider));
    // The shared pointers become weak ones in the adapter's constructor, so the watcher does not
    // keep the support notifiers alive.
    ports.support = std::make_shared<LocalSupportLink>(ref.watchShared(messagesEnabledProvider),
                                                       ref.watchShared(supportLocalProvider),
                                                       ref.watchShared(messagesPanelProvider));
    ports.engine = std::make_shared<ManagedToolsEngine>(
        ref.watchShared(binaryManagerProvider), ref.watchShared(ytdlpVersionServiceProvider),
        ref.watchShared(ytdlpUpdateCoordinatorProvider), timers,
        CurrentValue(ref.container(), binaryVersionProvider(BinaryType::ytDlp)));
    ports.downloads = std::make_shared<ListedIncidentDownloads>(CurrentValue(ref.container(), incidentRowsProvider),
                                                                CurrentValue(ref.container(), downloadsNotifierProvider),
                                                                timers);
    ports.desktop = ref.watchShared(incidentWatcherDesktopProvider);
    // The ports are moved in whole, so every one of them has to be set before this line.
    auto watcher = std::make_shared<IncidentWatcher>(ref.watchShared(clockProvider), timers, std::move(ports));
    // The callback holds the watcher strongly, so it still exists when the provider is disposed
    // and dispose() can be called on it, even if every other owner has let go.
    ref.onDispose([watcher] { watcher->dispose(); });
    return watcher;
});

// Joins the stored preferences, the published advice and analytics into one notifier, then feeds
// it the download list after every change. The running version goes in here as it does in the
// lookup of published advice, so both work for the same release.
const Provider<FailureAdviceNotifier> failureAdviceProvider(QStringLiteral("failureAdviceProvider"), [](ProviderRef& ref) {
    auto preferences = ref.watchShared(sharedPreferencesProvider);
    auto clock = ref.watchShared(clockProvider);
    auto published = std::make_shared<FeedPublishedAdvice>(ref.watchShared(feedAdviceProvider));
    auto events = std::make_shared<AnalyticsAdviceEvents>(ref.readShared(analyticsServiceProvider));
    auto advice = std::make_shared<FailureAdviceNotifier>(std::move(preferences), std::move(events),
                                                          std::move(published), AppConstants::version(),
                                                          std::move(clock));
    const std::weak_ptr<DownloadsNotifier> downloads = ref.watchShared(downloadsNotifierProvider);
    if (const auto source = downloads.lock()) {
        // The connection belongs to the downloads notifier, and a strong pointer to it in the
        // lambda would keep it alive for good. The advice is the context object, so its raw
        // pointer is not used after it is destroyed.
        QObject::connect(source.get(), &StateNotifierBase::stateChanged, advice.get(), [target = advice.get(), downloads] {
            if (const auto list = downloads.lock())
                target->observe(list->state().downloads);
        });
    }
    return advice;
});

} // namespace korvel

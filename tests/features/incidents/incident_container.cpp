/*
 * Builds a provider container for the incident tests, with fakes in place of the outer services,
 * and gives the tests short ways to change what it sees. The constructor fills the store and
 * preferences first, then hands the overrides to the container. After that a test edits the feed
 * or a row, and the helpers push the change through before they return. The overrides keep
 * pointing at the struct, so it must stay at one address while the container lives.
 */
#include "incident_container.h"

#include "../../core/storage/preferences/memory_store_fixture.h"
#include "core/binaries/tool_providers.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/web_view/web_view_providers.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/incidents/data/incident_feed_notifier.h"
#include "features/incidents/domain/incident_providers.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/domain/support_providers.h"
#include "support/task_wait.h"

namespace korvel::test {

namespace {

// The container's feed: it answers with the test's feed and counts the fetches.
class CountedFeedRoute final : public IncidentFeedRoute {
public:
    // Keeps a reference to the owner instead of a copy of the feed, so JSON edited after
    // construction is what the next fetch answers.
    explicit CountedFeedRoute(IncidentContainer& owner)
        : m_owner(owner)
    {
    }
    QCoro::Task<Result<Json>> fetch() override
    {
        ++m_owner.feedFetches;
        co_return Result<Json>::success(m_owner.feed);
    }
    void answered(bool) override {}

private:
    IncidentContainer& m_owner;
};

} // namespace

// Repeated kinds are kept and the order is that of the state, so comparing the whole list also
// catches an extra or misplaced line.
QStringList lineKinds(const SupportLocalNotifier& local)
{
    QStringList kinds;
    for (const LocalLine& line : local.state().lines)
        kinds << toString(line.kind);
    return kinds;
}

IncidentContainer::IncidentContainer(QList<DownloadEntity> rows, bool messagesOn)
{
    // The rows, then the preferences, are in place before the overrides are made, because the next
    // steps pass on the store and preference pointers as they are at that moment.
    store->rows = std::move(rows);
    preferences = makeMemoryStore().store;
    std::vector<ProviderOverride> overrides = fakeDownloadStackOverrides(preferences, clock, timers, store, launcher);
    std::vector<ProviderOverride> rest{
        pathServiceProvider.overrideWithShared(std::make_shared<FixedPathService>(folders.filePath(QStringLiteral("support")),
                                                                                  folders.filePath(QStringLiteral("cache")))),
        downloadTransitionEffectsProvider.overrideWithShared(std::make_shared<RecordingEffects>()),
        binaryManagerProvider.overrideWithShared(nullptr),
        ytdlpVersionServiceProvider.overrideWithShared(nullptr),
        ytdlpUpdateCoordinatorProvider.overrideWithShared(nullptr),
        analyticsServiceProvider.overrideWithShared(nullptr),
        messagesEnabledProvider.overrideWithShared(std::make_shared<StateCell<bool>>(messagesOn)),
        allPlatformCookiesProvider.overrideWith([this](ProviderRef&) {
            // The cookies go in as a parameter because a coroutine keeps its parameters in its own
            // frame, while captures would die with this temporary lambda. The member is read when
            // the provider is built, so a test fills it before reading anything that depends on
            // it.
            return AsyncValue<QList<PlatformCookie>>([](QList<PlatformCookie> stored) -> QCoro::Task<QList<PlatformCookie>> {
                co_return stored;
            }(cookies));
        }),
        incidentFeedProvider.overrideWith([this](ProviderRef& ref) {
            return std::make_shared<IncidentFeedNotifier>(std::make_shared<CountedFeedRoute>(*this),
                                                          ref.watchShared(sharedPreferencesProvider),
                                                          ref.watchShared(clockProvider));
        }),
    };
    overrides.insert(overrides.end(), rest.begin(), rest.end());
    container = std::make_unique<ProviderContainer>(std::move(overrides));
}

DownloadEntity IncidentContainer::failedDownload(qint64 id, const QString& site, const QString& code, Instant at)
{
    DownloadEntity row = makeRow(id, DownloadStatus::failed);
    row.platform = site;
    // The code stands before the colon, as in botWall:it failed.
    row.errorMessage = code + QStringLiteral(":it failed");
    row.updatedAt = at;
    return row;
}

// Replaces the whole incident list, so one incident is published at a time. The id and revision
// are the same on each call unless extra sets them.
void IncidentContainer::publishIncident(const QString& site, const QString& code, Json extra)
{
    // Both timestamps come from the manual clock. At the start instant the text is
    // 2025-12-06T05:46:40.000Z.
    const std::string now = toUtcDateTime(clock->now()).toString(Qt::ISODateWithMs).toStdString();
    Json incident{{"id", "i1"},        {"rev", 1},          {"site", toStdString(site)}, {"error_code", toStdString(code)},
                  {"state", "testing"}, {"cause", "site_change"}, {"advice", "wait_for_fix"},
                  {"published_at", now}, {"last_update_at", now}};
    // Runs after the defaults are set, so a key such as state is overwritten and a new one such as
    // sign_in_unlikely is added.
    for (const auto& [key, value] : extra.items())
        incident[key] = value;
    feed["incidents"] = Json::array({incident});
    refreshFeed();
}

void IncidentContainer::refreshFeed()
{
    // Forced, because an unforced refresh soon after the last fetch is skipped, and tests publish
    // twice without moving the clock. Waiting for the task lets callers read the new state at
    // once.
    waitTask(container->read(incidentFeedProvider).refresh(true));
}

void IncidentContainer::setStatus(qint64 id, DownloadStatus status, std::optional<QString> error)
{
    store->setStatus(id, status, std::move(error));
    // Delivers the events already queued by the change, so providers that follow the row can be
    // read straight after this call.
    QCoreApplication::processEvents();
}

} // namespace korvel::test

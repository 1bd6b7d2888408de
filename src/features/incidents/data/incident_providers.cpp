/*
 * Connects the incident feed to the backend, the preferences, the clock and the record of whether
 * the server has the messages routes. A second provider mirrors the feed's advice in a cell that
 * follows each state change.
 */
#include "features/incidents/data/incident_providers.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/backend/backend_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/incidents/data/incident_feed_notifier.h"
#include "features/support/data/messages_server_notifier.h"
#include "features/support/data/support_providers.h"

namespace korvel {

namespace {

// The locked pointer stays in the coroutine frame and keeps the facade alive until the answer
// arrives. A facade already gone yields a failed result, not an exception; isMissingRoute says
// false to it, so the feed is kept.
QCoro::Task<Result<Json>> feedThrough(std::weak_ptr<BackendService> backend)
{
    const auto facade = backend.lock();
    if (!facade)
        co_return Result<Json>::failure(std::runtime_error("the backend facade is gone"));
    auto fetching = facade->getIncidentFeedRaw();
    co_return co_await std::move(fetching);
}

} // namespace

const Provider<IncidentFeedNotifier> incidentFeedProvider(QStringLiteral("incidentFeedProvider"), [](ProviderRef& ref) {
    IncidentFeedNotifier::Deps deps;
    const std::weak_ptr<BackendService> backend = ref.readShared(backendServiceProvider);
    deps.fetch = [backend] { return feedThrough(backend); };
    deps.preferences = ref.watchShared(sharedPreferencesProvider);
    deps.clock = ref.watchShared(clockProvider);
    // The feed is the one probe of whether the backend serves the messages routes.
    const std::weak_ptr<MessagesServerNotifier> server = ref.readShared(messagesServerProvider);
    deps.onServerAnswer = [server](bool served) {
        // Once the server notifier is gone, the answer is dropped.
        if (const auto target = server.lock())
            target->record(served);
    };
    return std::make_shared<IncidentFeedNotifier>(std::move(deps));
});

const Provider<StateCell<QList<FeedAdvice>>> feedAdviceProvider(QStringLiteral("feedAdviceProvider"), [](ProviderRef& ref) {
    const auto feed = ref.watchShared(incidentFeedProvider);
    // Starts with the advice restored from the cache, for which the feed sends no signal.
    auto cell = std::make_shared<StateCell<QList<FeedAdvice>>>(feed->advice());
    // The cell lives inside the feed's own connection: it holds the feed weakly.
    QObject::connect(feed.get(), &StateNotifierBase::stateChanged, cell.get(),
                     [target = cell.get(), weak = std::weak_ptr(feed)] {
                         // The raw target stays valid because the cell is the connection's context
                         // object: destroying it ends the connection.
                         if (const auto source = weak.lock())
                             target->set(source->advice());
                     });
    return cell;
});

} // namespace korvel

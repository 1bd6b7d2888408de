/*
 * Connects the incident feed to the backend, to the messages panel and to the advice readers. The
 * feed notifier fetches through a route that asks the backend facade and passes on whether the
 * feed was served to the messages server notifier. The panel gets an adapter that relays the
 * feed's changes and answers from its current state, and the advice is copied into a cell of its
 * own after every change. The adapters hold their targets weakly, so none of them extends a
 * notifier's life.
 */
#include "features/incidents/domain/incident_providers.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/services/backend/backend_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/incidents/data/incident_feed_notifier.h"
#include "features/incidents/presentation/incident_texts.h"
#include "core/utils/async/detach.h"
#include "features/support/domain/messages_panel_ports.h"

#include <algorithm>
#include "features/support/data/messages_server_notifier.h"
#include "features/support/domain/support_providers.h"

namespace korvel {

namespace {

// The backend facade's feed route; the feed is the one probe of whether the
// backend serves the messages routes.
class BackendIncidentFeedRoute final : public IncidentFeedRoute {
public:
    BackendIncidentFeedRoute(std::weak_ptr<BackendService> backend, std::weak_ptr<MessagesServerNotifier> server)
        : m_backend(std::move(backend))
        , m_server(std::move(server))
    {
    }
    QCoro::Task<Result<Json>> fetch() override
    {
        // The locked pointer stays in the coroutine frame, so the facade lives until the fetch has
        // answered, even if its other owners let go meanwhile.
        const auto facade = m_backend.lock();
        // A missing backend is reported as a failed result, so the caller handles it on the same
        // path as any other failed fetch.
        if (!facade)
            co_return Result<Json>::failure(std::runtime_error("the backend facade is gone"));
        auto fetching = facade->getIncidentFeedRaw();
        co_return co_await std::move(fetching);
    }
    void answered(bool served) override
    {
        if (const auto target = m_server.lock())
            target->record(served);
    }

private:
    std::weak_ptr<BackendService> m_backend;
    std::weak_ptr<MessagesServerNotifier> m_server;
};

// The feed's support hours and incidents as the messages panel shows them,
// and the texts of the incidents' local lines.
class PanelIncidentFeed final : public SupportIncidentFeed {
public:
    explicit PanelIncidentFeed(const std::shared_ptr<IncidentFeedNotifier>& feed)
        : m_feed(feed)
    {
        // Signal to signal: whoever listens to this adapter hears of every feed change without
        // knowing the feed.
        connect(feed.get(), &StateNotifierBase::stateChanged, this, &StateNotifierBase::stateChanged);
    }

    QList<SupportWindowDto> supportHours() const override
    {
        const auto feed = m_feed.lock();
        // With the feed gone there are no support hours, just as with a feed that lists none.
        return feed ? feed->state().supportHoursUtc : QList<SupportWindowDto>();
    }
    bool incidentListed(const QString& id) const override
    {
        const auto feed = m_feed.lock();
        if (!feed)
            return false;
        const QList<IncidentDto>& incidents = feed->state().incidents;
        return std::any_of(incidents.begin(), incidents.end(), [&id](const IncidentDto& incident) { return incident.id == id; });
    }
    void refresh() override
    {
        // The interface returns nothing to await, so the refresh runs detached; its result reaches
        // the panel through stateChanged.
        if (const auto feed = m_feed.lock())
            detach(feed->refresh(), feed.get());
    }
    std::optional<QString> lineText(const QString& kind, const QMap<QString, QString>& args) const override
    {
        return incidentLineText(kind, args);
    }
    // The qualified name reaches the free function; a plain siteLabel would find this method and
    // call itself without end.
    QString siteLabel(const QString& site) const override { return korvel::siteLabel(site); }

private:
    std::weak_ptr<IncidentFeedNotifier> m_feed;
};

// Beside the feed's provider, which the running application reads.
class PanelIncidentFeedPart final : public LinkedPart<SupportIncidentFeed> {
public:
    std::shared_ptr<SupportIncidentFeed> build(ProviderRef& ref) const override
    {
        return std::make_shared<PanelIncidentFeed>(ref.watchShared(incidentFeedProvider));
    }
};

const PanelIncidentFeedPart panelIncidentFeedPart;

} // namespace

const Provider<IncidentFeedNotifier> incidentFeedProvider(QStringLiteral("incidentFeedProvider"), [](ProviderRef& ref) {
    // Kept weak from here on, since the route looks the backend up again at each fetch.
    const std::weak_ptr<BackendService> backend = ref.readShared(backendServiceProvider);
    auto preferences = ref.watchShared(sharedPreferencesProvider);
    auto clock = ref.watchShared(clockProvider);
    auto route = std::make_shared<BackendIncidentFeedRoute>(backend, ref.readShared(messagesServerProvider));
    return std::make_shared<IncidentFeedNotifier>(std::move(route), std::move(preferences), std::move(clock));
});

const Provider<StateCell<QList<FeedAdvice>>> feedAdviceProvider(QStringLiteral("feedAdviceProvider"), [](ProviderRef& ref) {
    const auto feed = ref.watchShared(incidentFeedProvider);
    // Seeded from the feed as it stands, so a reader that comes before the next change already
    // sees the present advice.
    auto cell = std::make_shared<StateCell<QList<FeedAdvice>>>(feed->advice());
    // The cell lives inside the feed's own connection: it holds the feed weakly.
    QObject::connect(feed.get(), &StateNotifierBase::stateChanged, cell.get(),
                     [target = cell.get(), weak = std::weak_ptr(feed)] {
                         if (const auto source = weak.lock())
                             target->set(source->advice());
                     });
    return cell;
});

} // namespace korvel

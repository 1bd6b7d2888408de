#include "app/app_startup_service.h"
#include "app/app_startup_steps.h"
#include "app/messages_composer_binding.h"

#include "core/network/backend_client.h"
#include "core/navigation/update_dialog_requests.h"
#include "core/network/backend_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/backend/backend_service.h"
#include "core/services/backend/device_auth_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/providers/backend_client_providers.h"
#include "core/services/startup/startup_service.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"
#include "features/crash_signals/presentation/crash_signal_texts.h"
#include "features/incidents/data/incident_feed_notifier.h"
#include "features/incidents/domain/incident_providers.h"
#include "features/incidents/presentation/incident_texts.h"
#include "features/media_output/wiring/engine_kill_switch_providers.h"
#include "features/support/data/conversation_notifier.h"
#include "features/support/data/messages_last_read_notifier.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/domain/messages_panel_sources.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/domain/support_providers.h"
#include "features/support/presentation/messages_composer_model.h"
#include "features/support/presentation/messages_panel_model.h"

namespace korvel {
namespace {

using namespace Qt::Literals::StringLiterals;

StartupServices startupServices(ProviderContainer& container)
{
    StartupServices services;
    services.analytics = container.readShared(analyticsServiceProvider);
    services.client = container.readShared(backendClientProvider);
    services.backend = container.readShared(backendServiceProvider);
    services.deviceAuth = container.readShared(deviceAuthServiceProvider);
    services.remoteConfig = container.readShared(remoteConfigCacheServiceProvider);
    services.preferences = container.readShared(sharedPreferencesProvider);
    services.featureFlags = container.readShared(featureFlagsProvider);
    services.remoteConfigValues = container.readShared(remoteConfigProvider);
    services.announcements = container.readShared(announcementsProvider);
    services.dismissedAnnouncementIds = container.readShared(dismissedAnnouncementIdsProvider);
    services.killSwitchHolders = container.read(engineKillSwitchHoldersProvider);
    services.timers = container.readShared(timerSourceProvider);
    services.clock = container.readShared(clockProvider);
    return services;
}

} // namespace

std::vector<ProviderOverride> appBackendOverrides(const BackendEndpoint& endpoint)
{
    std::vector<ProviderOverride> overrides;
    overrides.push_back(backendEndpointProvider.overrideWithValue(endpoint));
    return overrides;
}

namespace {

// The unread count, the feature's switch, the last-read time and the
// conversation and feed that opening the panel refreshes, and the deletion of
// the conversation at the desk and here, as the providers and the backend hold them.
class ProviderMessagesPanelSources final : public MessagesPanelSources {
public:
    explicit ProviderMessagesPanelSources(ProviderContainer& container)
        : m_unread(container.readShared(messagesUnreadProvider))
        , m_enabled(container.readShared(messagesEnabledProvider))
        , m_lastRead(container.readShared(messagesLastReadProvider))
        , m_conversation(container.readShared(conversationProvider))
        , m_hasConversation(container.readShared(hasAnyConversationProvider))
        , m_feed(container.readShared(incidentFeedProvider))
        , m_local(container.readShared(supportLocalProvider))
        , m_backend(container.readShared(backendServiceProvider))
        , m_update(container.readShared(appUpdateProvider))
        , m_updateDialogs(container.readShared(updateDialogRequestsProvider))
    {
        connect(m_update.get(), &StateNotifierBase::stateChanged, this, &StateNotifierBase::stateChanged);
        connect(m_unread.get(), &StateNotifierBase::stateChanged, this, &StateNotifierBase::stateChanged);
        connect(m_enabled.get(), &StateNotifierBase::stateChanged, this, &StateNotifierBase::stateChanged);
        connect(m_hasConversation.get(), &StateNotifierBase::stateChanged, this, &StateNotifierBase::stateChanged);
        connect(m_feed.get(), &StateNotifierBase::stateChanged, this, &StateNotifierBase::stateChanged);
        connect(m_conversation.get(), &StateNotifierBase::stateChanged, this, &MessagesPanelSources::conversationChanged);
    }

    int unread() const override { return m_unread->state(); }
    bool enabled() const override { return m_enabled->state(); }
    const ConversationState& conversation() const override { return m_conversation->state(); }
    void markRead() override { m_lastRead->markRead(); }
    void reloadConversation() override { detach(m_conversation->refresh(), m_conversation.get()); }
    bool hasConversation() const override { return m_hasConversation->state(); }
    QList<SupportWindowDto> supportHours() const override { return m_feed->state().supportHoursUtc; }
    bool incidentListed(const QString& id) const override
    {
        const QList<IncidentDto>& incidents = m_feed->state().incidents;
        return std::any_of(incidents.begin(), incidents.end(), [&id](const IncidentDto& incident) { return incident.id == id; });
    }
    QCoro::Task<QList<MyIdeaDto>> myIdeas() override
    {
        if (!m_hasConversation->state())
            co_return {};
        const std::shared_ptr<BackendService> backend = m_backend;
        auto listing = backend->listMyIdeas();
        const Result<QList<MyIdeaDto>> ideas = co_await std::move(listing);
        co_return ideas.isSuccess() ? ideas.dataOrThrow() : QList<MyIdeaDto>();
    }
    QCoro::Task<bool> deleteAtDesk() override
    {
        const std::shared_ptr<BackendService> backend = m_backend;
        auto deleting = backend->deleteConversation();
        co_return (co_await std::move(deleting)).isSuccess();
    }
    QCoro::Task<> forgetConversation() override
    {
        const std::shared_ptr<SupportLocalNotifier> local = m_local;
        const std::shared_ptr<ConversationNotifier> conversation = m_conversation;
        auto clearing = local->clearConversation();
        co_await std::move(clearing);
        conversation->clear();
    }
    bool updateAvailable() const override
    {
        const std::optional<UpdateCheckResponse>& answer = m_update->state();
        return answer && answer->updateAvailable;
    }
    void showUpdate() override { m_updateDialogs->request(); }
    QString siteLabel(const QString& site) const override { return korvel::siteLabel(site); }
    void refresh() override
    {
        if (m_hasConversation->state())
            detach(m_conversation->refresh(), m_conversation.get());
        detach(m_feed->refresh(), m_feed.get());
    }

private:
    std::shared_ptr<StateCell<int>> m_unread;
    std::shared_ptr<StateCell<bool>> m_enabled;
    std::shared_ptr<MessagesLastReadNotifier> m_lastRead;
    std::shared_ptr<ConversationNotifier> m_conversation;
    std::shared_ptr<StateCell<bool>> m_hasConversation;
    std::shared_ptr<IncidentFeedNotifier> m_feed;
    std::shared_ptr<SupportLocalNotifier> m_local;
    std::shared_ptr<BackendService> m_backend;
    std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> m_update;
    std::shared_ptr<UpdateDialogRequests> m_updateDialogs;
};

} // namespace

MessagesPanelModel* createMessagesPanel(ProviderContainer& container, QObject* parent)
{
    const auto lineText = [](const LocalLine& line) -> std::optional<QString> {
        const QString kind = toString(line.kind);
        if (std::optional<QString> crash = crashSignalLineText(kind, line.at, line.args))
            return crash;
        return incidentLineText(kind, line.args);
    };
    auto* panel = new MessagesPanelModel(container.readShared(messagesPanelProvider),
                                         container.readShared(supportLocalProvider), lineText,
                                         std::make_shared<ProviderMessagesPanelSources>(container),
                                         createMessagesComposer(container, parent), parent);
    panel->composer()->setParent(panel);
    return panel;
}

std::unique_ptr<StartupService> makeAppStartupService(ProviderContainer& container, AppStartupPorts ports)
{
    StartupSteps steps = appStartupSteps(container, ports.supportFolder);
    appendStartupSteps(steps, std::move(ports.desktop));
    return std::make_unique<StartupService>(startupServices(container), std::move(steps),
                                            appBackendFailureCapture(container));
}

} // namespace korvel

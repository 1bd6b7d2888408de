/*
 * Builds the messages panel and its composer from the application's providers. Two adapters stand
 * between the models and the services: AppComposerPort serves the composer,
 * ProviderMessagesPanelSources the panel. The adapters read their providers once, on construction,
 * and later calls go to the objects obtained then. createMessagesPanel passes one incident feed to
 * both adapters and to the line texts, so they share its state. Changes flow back as signals,
 * which the sources adapter forwards to the panel and the failure rows send to the composer.
 */
#include "features/support/wiring/messages_panel_binding.h"

#include "core/config/brand_config.h"
#include "core/logging/app_logger.h"
#include "core/logging/pii_scrubber.h"
#include "core/navigation/update_dialog_requests.h"
#include "core/network/backend_providers.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/backend/backend_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/tickets/ticket_poll_service.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/utils/async/detach.h"
#include "features/support/data/conversation_notifier.h"
#include "features/support/data/messages_last_read_notifier.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/domain/messages_panel_ports.h"
#include "features/support/domain/messages_panel_sources.h"
#include "features/support/domain/support_providers.h"
#include "features/support/presentation/messages_composer_model.h"
#include "features/support/presentation/messages_panel_model.h"

#include <QLocale>
#include <algorithm>

namespace korvel {

namespace {

// Both arguments are taken by value, so the coroutine owns them while it waits. The weak pointer
// is locked once, and `facade` then keeps the service alive until the answer is in. When the
// service is already gone the caller gets a failed Result and nothing is sent.
QCoro::Task<Result<ConversationThreadDto>> sendThrough(std::weak_ptr<BackendService> backend,
                                                       ConversationMessageRequest message)
{
    const auto facade = backend.lock();
    if (!facade)
        co_return Result<ConversationThreadDto>::failure(std::runtime_error("the backend facade is gone"));
    auto sending = facade->sendConversationMessage(std::move(message));
    co_return co_await std::move(sending);
}

// The composer's way to the failure section, the download list, the log,
// the desk, the ticket poll and the analytics of the running application.
class AppComposerPort final : public MessagesComposerPort {
public:
    // The container is used only here and no reference to it is kept. The backend, the analytics
    // and the local notifier are held weakly, so this port does not prolong their lives; the rows,
    // feed, titles and preferences are shared.
    AppComposerPort(ProviderContainer& container, std::shared_ptr<SupportFailureRows> rows,
                    std::shared_ptr<SupportIncidentFeed> feed, std::weak_ptr<SupportLocalNotifier> local)
        : m_rows(std::move(rows))
        , m_feed(std::move(feed))
        , m_local(std::move(local))
        , m_titles(container.readShared(supportDownloadTitlesProvider))
        , m_backend(container.readShared(backendServiceProvider))
        , m_preferences(container.readShared(sharedPreferencesProvider))
        , m_analytics(container.readShared(analyticsServiceProvider))
    {
    }

    QList<FailedRow> failedRows() const override { return m_rows->failedRows(); }
    void talkAbout(const FailedRow& row) override
    {
        // The facts of the failure come from the local notifier's state by the row's id. Once that
        // notifier is gone, the call does nothing.
        if (const auto support = m_local.lock())
            m_rows->talkAbout(row, support->state().failureFacts(row.id));
    }
    std::optional<QString> downloadTitle(qint64 id) const override { return m_titles->title(id); }
    QCoro::Task<QString> recentLogs() override
    {
        return appLogger().getRecentLogs([](const QString& text) { return scrubString(text); });
    }
    QCoro::Task<Result<ConversationThreadDto>> send(ConversationMessageRequest message) override
    {
        // The task gets its own copy of the weak pointer, so it does not depend on this port while
        // it runs.
        return sendThrough(m_backend, std::move(message));
    }
    QCoro::Task<> watchThread(QString threadId, QString latestSupportMessageId) override
    {
        return TicketPollService::watchThread(m_preferences, std::move(threadId), std::move(latestSupportMessageId));
    }
    void trackDiagnostic(const QString& event, const QVariantMap& properties) override
    {
        // With the analytics service gone the event is dropped without an error.
        if (const auto service = m_analytics.lock())
            service->track(event, properties, AnalyticsService::Category::diagnostics);
    }
    // QLocale joins language and territory with an underscore, so "de_DE" becomes "de-DE".
    QString languageTag() const override { return QLocale().name().replace(QLatin1Char('_'), QLatin1Char('-')); }
    QString siteLabel(const QString& site) const override { return m_feed->siteLabel(site); }

private:
    std::shared_ptr<SupportFailureRows> m_rows;
    std::shared_ptr<SupportIncidentFeed> m_feed;
    std::weak_ptr<SupportLocalNotifier> m_local;
    std::shared_ptr<SupportDownloadTitles> m_titles;
    std::weak_ptr<BackendService> m_backend;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::weak_ptr<AnalyticsService> m_analytics;
};

// The unread count, the feature's switch, the last-read time and the
// conversation and feed that opening the panel refreshes, and the deletion of
// the conversation at the desk and here, as the providers and the backend hold them.
class ProviderMessagesPanelSources final : public MessagesPanelSources {
public:
    ProviderMessagesPanelSources(ProviderContainer& container, std::shared_ptr<SupportIncidentFeed> feed)
        : m_unread(container.readShared(messagesUnreadProvider))
        , m_enabled(container.readShared(messagesEnabledProvider))
        , m_lastRead(container.readShared(messagesLastReadProvider))
        , m_conversation(container.readShared(conversationProvider))
        , m_hasConversation(container.readShared(hasAnyConversationProvider))
        , m_feed(std::move(feed))
        , m_local(container.readShared(supportLocalProvider))
        , m_backend(container.readShared(backendServiceProvider))
        , m_update(container.readShared(appUpdateProvider))
        , m_updateDialogs(container.readShared(updateDialogRequestsProvider))
    {
        // These five sources share one signal, which does not say which of them changed, so a
        // listener has to read again whatever it shows. The conversation has a signal of its own
        // below.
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
    // Refreshes whether or not a conversation exists, unlike refresh below. The notifier, not this
    // object, is the context of the detached task.
    void reloadConversation() override { detach(m_conversation->refresh(), m_conversation.get()); }
    bool hasConversation() const override { return m_hasConversation->state(); }
    QList<SupportWindowDto> supportHours() const override { return m_feed->supportHours(); }
    bool incidentListed(const QString& id) const override { return m_feed->incidentListed(id); }
    QCoro::Task<QList<MyIdeaDto>> myIdeas() override
    {
        // Without a conversation the answer is an empty list and the backend is not asked. A
        // failed request gives an empty list too, so the caller cannot tell the two apart.
        if (!m_hasConversation->state())
            co_return {};
        // Held locally so that the service outlives the wait even if this object does not.
        const std::shared_ptr<BackendService> backend = m_backend;
        auto listing = backend->listMyIdeas();
        const Result<QList<MyIdeaDto>> ideas = co_await std::move(listing);
        co_return ideas.isSuccess() ? ideas.dataOrThrow() : QList<MyIdeaDto>();
    }
    QCoro::Task<bool> deleteAtDesk() override
    {
        const std::shared_ptr<BackendService> backend = m_backend;
        auto deleting = backend->deleteConversation();
        // Only success or failure is reported; the error itself is dropped. The local state stays
        // as it is until forgetConversation is called.
        co_return (co_await std::move(deleting)).isSuccess();
    }
    QCoro::Task<> forgetConversation() override
    {
        // Both notifiers are copied before the wait because this object may be gone when it ends,
        // and its members must not be read then.
        const std::shared_ptr<SupportLocalNotifier> local = m_local;
        const std::shared_ptr<ConversationNotifier> conversation = m_conversation;
        auto clearing = local->clearConversation();
        co_await std::move(clearing);
        // Runs only after the local clearing has finished, so the conversation's state is the last
        // to go.
        conversation->clear();
    }
    bool updateAvailable() const override
    {
        const std::optional<UpdateCheckResponse>& answer = m_update->state();
        // While the update check has no answer, this counts as no update.
        return answer && answer->updateAvailable;
    }
    void showUpdate() override { m_updateDialogs->request(); }
    QString siteLabel(const QString& site) const override { return m_feed->siteLabel(site); }
    void refresh() override
    {
        // The conversation is fetched only if there is one, while the feed is refreshed in either
        // case.
        if (m_hasConversation->state())
            detach(m_conversation->refresh(), m_conversation.get());
        m_feed->refresh();
    }

private:
    // Shared ownership keeps the sources alive as long as this object, so the getters can read
    // them without a null test.
    std::shared_ptr<StateCell<int>> m_unread;
    std::shared_ptr<StateCell<bool>> m_enabled;
    std::shared_ptr<MessagesLastReadNotifier> m_lastRead;
    std::shared_ptr<ConversationNotifier> m_conversation;
    std::shared_ptr<StateCell<bool>> m_hasConversation;
    std::shared_ptr<SupportIncidentFeed> m_feed;
    std::shared_ptr<SupportLocalNotifier> m_local;
    std::shared_ptr<BackendService> m_backend;
    std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> m_update;
    std::shared_ptr<UpdateDialogRequests> m_updateDialogs;
};

// Gathers the composer's services and makes the composer. The port gets the same failure rows
// whose changes are connected below, so failuresChanged is raised for the very rows that
// failedRows returns.
MessagesComposerModel* createMessagesComposer(ProviderContainer& container, std::shared_ptr<SupportIncidentFeed> feed,
                                              QObject* parent)
{
    MessagesComposerModel::Services services;
    const auto local = container.readShared(supportLocalProvider);
    const auto rows = container.readShared(supportFailureRowsProvider);
    services.panel = container.readShared(messagesPanelProvider);
    services.conversation = container.readShared(conversationProvider);
    services.local = local;
    services.clock = container.readShared(clockProvider);
    // `local` turns into a weak pointer inside the port, while services.local holds it strongly.
    // `feed` is moved because this is its last use.
    services.port = std::make_shared<AppComposerPort>(container, rows, std::move(feed), local);
    services.desktop = LinuxDesktopFiles::forSession(container.readShared(timerSourceProvider));
    // Ostrane has no terms page of its own for money questions.
    if (BrandConfig::current().brand() != Brand::ostrane)
        services.termsPage = BrandConfig::current().termsOfServiceUri();
    auto* composer = new MessagesComposerModel(std::move(services), parent);
    // The composer is the receiver, so Qt drops the connection when the composer is destroyed,
    // even though the rows may live on.
    QObject::connect(rows.get(), &StateNotifierBase::stateChanged, composer, &MessagesComposerModel::failuresChanged);
    return composer;
}

} // namespace

// Returns a panel that owns its composer and belongs to `parent`; with a null parent the caller
// has to delete it.
MessagesPanelModel* createMessagesPanel(ProviderContainer& container, QObject* parent)
{
    const std::shared_ptr<SupportIncidentFeed> feed = container.readShared(supportIncidentFeedProvider);
    const std::shared_ptr<SupportCrashLineTexts> crashes = container.readShared(supportCrashLineTextsProvider);
    // The callback outlives this function, so it captures both text sources by shared pointer.
    const auto lineText = [feed, crashes](const LocalLine& line) -> std::optional<QString> {
        const QString kind = toString(line.kind);
        // The crash texts are asked first and also get the line's time. Only when they have
        // nothing for this kind does the feed answer, and its empty result means that neither has
        // a text.
        if (std::optional<QString> crash = crashes->lineText(kind, line.at, line.args))
            return crash;
        return feed->lineText(kind, line.args);
    };
    auto* panel = new MessagesPanelModel(container.readShared(messagesPanelProvider),
                                         container.readShared(supportLocalProvider), lineText,
                                         std::make_shared<ProviderMessagesPanelSources>(container, feed),
                                         createMessagesComposer(container, feed, parent), parent);
    // Moves the composer from `parent` to the panel, so that deleting the panel deletes the
    // composer with it. Without this step it would stay until `parent` goes.
    panel->composer()->setParent(panel);
    return panel;
}

} // namespace korvel

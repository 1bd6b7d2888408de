/*
 * Creates the messages composer and the port through which it reaches the rest of the application.
 * The port holds most services weakly and locks them on each call, so a service that has gone away
 * turns into an empty answer, a failed result or no action instead of being kept alive by the
 * composer. The factory gives the port and the composer the same panel and local support
 * notifiers, and finally links changes in the incident rows to the composer.
 */
#include "app/messages_composer_binding.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/config/brand_config.h"

#include "core/logging/app_logger.h"
#include "core/logging/pii_scrubber.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/tickets/ticket_poll_service.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/incidents/data/incident_rows.h"
#include "features/incidents/presentation/incident_actions.h"
#include "features/incidents/presentation/incident_texts.h"
#include "features/incidents/providers/incident_watcher_provider.h"
#include "features/support/data/conversation_notifier.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/domain/support_providers.h"
#include "features/support/presentation/messages_composer_model.h"

#include <QLocale>

namespace korvel {

namespace {

// A free function instead of a member coroutine: its frame owns the weak pointer and the message,
// so a send in progress does not depend on the port still existing.
QCoro::Task<Result<ConversationThreadDto>> sendThrough(std::weak_ptr<BackendService> backend,
                                                       ConversationMessageRequest message)
{
    // The locked pointer lives in the coroutine frame and keeps the backend alive until the send
    // has finished.
    const auto facade = backend.lock();
    // A missing backend is reported as a failed Result, not thrown, so the caller handles it like
    // any other failed send.
    if (!facade)
        co_return Result<ConversationThreadDto>::failure(std::runtime_error("the backend facade is gone"));
    auto sending = facade->sendConversationMessage(std::move(message));
    co_return co_await std::move(sending);
}

// The composer's way to the failure section, the download list, the log,
// the desk, the ticket poll and the analytics of the running application.
class AppComposerPort final : public MessagesComposerPort {
public:
    // The container hands out shared pointers, but all except the preferences are stored as weak
    // ones. After construction the port therefore keeps only the preference store alive.
    AppComposerPort(ProviderContainer& container, std::weak_ptr<MessagesPanelNotifier> panel,
                    std::weak_ptr<SupportLocalNotifier> local)
        : m_rows(container.readShared(incidentRowsProvider))
        , m_panel(std::move(panel))
        , m_local(std::move(local))
        , m_downloads(container.readShared(downloadsNotifierProvider))
        , m_backend(container.readShared(backendServiceProvider))
        , m_preferences(container.readShared(sharedPreferencesProvider))
        , m_analytics(container.readShared(analyticsServiceProvider))
    {
    }

    QList<FailedRow> failedRows() const override
    {
        const auto source = m_rows.lock();
        return source ? source->failed() : QList<FailedRow>();
    }
    // Does nothing unless the rows, the panel and the local support state all still exist, because
    // the call needs the three together. The failure facts are looked up by the row's id at the
    // moment of the call.
    void talkAbout(const FailedRow& row) override
    {
        const auto source = m_rows.lock();
        const auto messages = m_panel.lock();
        const auto support = m_local.lock();
        if (source && messages && support)
            openTalkToPerson(*source, *messages, row, support->state().failureFacts(row.id));
    }
    // A linear search by id over the current downloads. The result is nullopt both when the list
    // is gone and when no download has that id, so callers cannot tell the two apart.
    std::optional<QString> downloadTitle(qint64 id) const override
    {
        const auto list = m_downloads.lock();
        if (!list)
            return std::nullopt;
        for (const DownloadEntity& download : list->state().downloads) {
            if (download.id == id)
                return download.title;
        }
        return std::nullopt;
    }
    QCoro::Task<QString> recentLogs() override
    {
        // Passes the scrubber along with the request, so that personal data can be taken out of
        // the log text before it comes back to the composer.
        return appLogger().getRecentLogs([](const QString& text) { return scrubString(text); });
    }
    QCoro::Task<Result<ConversationThreadDto>> send(ConversationMessageRequest message) override
    {
        return sendThrough(m_backend, std::move(message));
    }
    QCoro::Task<> watchThread(QString threadId, QString latestSupportMessageId) override
    {
        return TicketPollService::watchThread(m_preferences, std::move(threadId), std::move(latestSupportMessageId));
    }
    void trackDiagnostic(const QString& event, const QVariantMap& properties) override
    {
        if (const auto service = m_analytics.lock())
            service->track(event, properties, AnalyticsService::Category::diagnostics);
    }
    // Qt names locales with an underscore, while language tags use a hyphen: "pt_BR" becomes
    // "pt-BR". A name without an underscore stays as it is.
    QString languageTag() const override { return QLocale().name().replace(QLatin1Char('_'), QLatin1Char('-')); }
    // The namespace qualifier is required: inside the class a plain siteLabel would find this
    // method and call itself without end.
    QString siteLabel(const QString& site) const override { return korvel::siteLabel(site); }

private:
    std::weak_ptr<IncidentRows> m_rows;
    std::weak_ptr<MessagesPanelNotifier> m_panel;
    std::weak_ptr<SupportLocalNotifier> m_local;
    std::weak_ptr<DownloadsNotifier> m_downloads;
    std::weak_ptr<BackendService> m_backend;
    // Held strongly, unlike its neighbours, and passed to the ticket poll without a lock or null
    // check.
    std::shared_ptr<PreferenceStore> m_preferences;
    std::weak_ptr<AnalyticsService> m_analytics;
};

} // namespace

MessagesComposerModel* createMessagesComposer(ProviderContainer& container, QObject* parent) {
    MessagesComposerModel::Services services;
    // Read once and kept in locals, since both the services and the port need these same two
    // notifiers.
    const auto panel = container.readShared(messagesPanelProvider);
    const auto local = container.readShared(supportLocalProvider);
    services.panel = panel;
    services.conversation = container.readShared(conversationProvider);
    services.local = local;
    services.clock = container.readShared(clockProvider);
    services.port = std::make_shared<AppComposerPort>(container, panel, local);
    services.desktop = LinuxDesktopFiles::forSession(container.readShared(timerSourceProvider));
    // Ostrane has no terms page of its own for money questions.
    if (BrandConfig::current().brand() != Brand::ostrane)
        services.termsPage = BrandConfig::current().termsOfServiceUri();
    auto* composer = new MessagesComposerModel(std::move(services), parent);
    const std::shared_ptr<IncidentRows> rows = container.readShared(incidentRowsProvider);
    // With the composer as receiver, Qt drops the connection when either side is destroyed. The
    // connection does not keep the rows alive.
    QObject::connect(rows.get(), &IncidentRows::changed, composer, &MessagesComposerModel::failuresChanged);
    return composer;
}

} // namespace korvel

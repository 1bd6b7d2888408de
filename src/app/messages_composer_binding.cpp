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

MessagesComposerModel* createMessagesComposer(ProviderContainer& container, QObject* parent) {
    MessagesComposerModel::Services services;
    services.panel = container.readShared(messagesPanelProvider);
    services.conversation = container.readShared(conversationProvider);
    services.local = container.readShared(supportLocalProvider);
    services.clock = container.readShared(clockProvider);
    const std::shared_ptr<IncidentRows> rows = container.readShared(incidentRowsProvider);
    const std::weak_ptr<IncidentRows> weakRows = rows;
    services.failedRows = [weakRows] {
        const auto source = weakRows.lock();
        return source ? source->failed() : QList<FailedRow>();
    };
    services.talkAbout = [weakRows, panel = std::weak_ptr(services.panel),
                          local = std::weak_ptr(services.local)](const FailedRow& row) {
        const auto source = weakRows.lock();
        const auto messages = panel.lock();
        const auto support = local.lock();
        if (source && messages && support)
            openTalkToPerson(*source, *messages, row, support->state().failureFacts(row.id));
    };
    const std::weak_ptr<DownloadsNotifier> downloads = container.readShared(downloadsNotifierProvider);
    services.downloadTitle = [downloads](qint64 id) -> std::optional<QString> {
        const auto list = downloads.lock();
        if (!list)
            return std::nullopt;
        for (const DownloadEntity& download : list->state().downloads) {
            if (download.id == id)
                return download.title;
        }
        return std::nullopt;
    };
    services.recentLogs = [] {
        return appLogger().getRecentLogs([](const QString& text) { return scrubString(text); });
    };
    const std::weak_ptr<BackendService> backend = container.readShared(backendServiceProvider);
    services.send =
        [backend](ConversationMessageRequest message) -> QCoro::Task<Result<ConversationThreadDto>> {
        const auto facade = backend.lock();
        if (!facade)
            co_return Result<ConversationThreadDto>::failure(
                std::runtime_error("the backend facade is gone"));
        auto sending = facade->sendConversationMessage(std::move(message));
        co_return co_await std::move(sending);
    };
    const std::shared_ptr<PreferenceStore> preferences = container.readShared(sharedPreferencesProvider);
    services.watchThread = [preferences](QString threadId, QString latest) {
        return TicketPollService::watchThread(preferences, std::move(threadId), std::move(latest));
    };
    const std::weak_ptr<AnalyticsService> analytics = container.readShared(analyticsServiceProvider);
    services.trackDiagnostic = [analytics](const QString& event, const QVariantMap& properties) {
        if (const auto service = analytics.lock())
            service->track(event, properties, AnalyticsService::Category::diagnostics);
    };
    services.languageTag = [] { return QLocale().name().replace(QLatin1Char('_'), QLatin1Char('-')); };
    services.siteLabel = [](const QString& site) { return siteLabel(site); };
    services.desktop = LinuxDesktopFiles::forSession(container.readShared(timerSourceProvider));
    // Ostrane has no terms page of its own for money questions.
    if (BrandConfig::current().brand() != Brand::ostrane)
        services.termsPage = BrandConfig::current().termsOfServiceUri();
    auto* composer = new MessagesComposerModel(std::move(services), parent);
    QObject::connect(rows.get(), &IncidentRows::changed, composer, &MessagesComposerModel::failuresChanged);
    return composer;
}

} // namespace korvel

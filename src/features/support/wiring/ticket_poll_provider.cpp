#include "features/support/wiring/ticket_poll_provider.h"

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/services/notifications/notification_service.h"
#include "core/services/notifications/notification_service_provider.h"
#include "core/services/providers/application_service_providers.h"
#include "core/ui/main_window_host.h"
#include "core/utils/async/detach.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/support/data/conversation_notifier.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/domain/support_providers.h"

#include <QCoreApplication>

namespace korvel {
namespace {

using namespace Qt::Literals::StringLiterals;

QCoro::Task<> showReplyNotification(std::weak_ptr<NotificationService> notifications, QString identifier,
                                    QString title, QString body, std::function<void()> onClick)
{
    const std::shared_ptr<NotificationService> service = notifications.lock();
    if (!service)
        co_return;
    NotificationService::Action click = [onClick]() -> QCoro::Task<> {
        if (onClick)
            onClick();
        co_return;
    };
    auto showing = service->showIdentified(std::move(identifier), std::move(title), std::move(body), click);
    co_await std::move(showing);
}

// The messages panel opens, then the window comes forward.
std::function<void()> messagesPanelOpener(ProviderRef& ref)
{
    const std::weak_ptr<MessagesPanelNotifier> panel = ref.readShared(messagesPanelProvider);
    const std::shared_ptr<MainWindowHost> window = ref.readShared(mainWindowHostProvider);
    return [panel, window] {
        if (const auto target = panel.lock())
            target->open();
        detach(window->show(), QCoreApplication::instance());
    };
}

} // namespace

const Provider<TicketPollService> ticketPollServiceProvider(QStringLiteral("ticketPollServiceProvider"), [](ProviderRef& ref) {
    TicketPollService::Dependencies dependencies = coreTicketPollDependencies(ref);
    const std::weak_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
    dependencies.notificationsEnabled = [settings] {
        const auto notifier = settings.lock();
        return notifier && notifier->state().notificationsEnabled;
    };
    const std::weak_ptr<NotificationService> notifications = ref.readShared(notificationServiceProvider);
    dependencies.showSystemNotification = [notifications](QString identifier, QString title, QString body,
                                                          std::function<void()> onClick) {
        return showReplyNotification(notifications, std::move(identifier), std::move(title), std::move(body),
                                     std::move(onClick));
    };
    dependencies.openMessagesPanel = messagesPanelOpener(ref);
    const std::weak_ptr<SupportLocalNotifier> local = ref.readShared(supportLocalProvider);
    dependencies.hasConversation = [local] {
        const auto target = local.lock();
        return target && target->state().hasConversation;
    };
    const std::weak_ptr<ConversationNotifier> conversation = ref.readShared(conversationProvider);
    dependencies.onNewReplies = [conversation] {
        if (const auto target = conversation.lock())
            detach(target->refresh(), target.get());
    };
    dependencies.tr = [](const QString& key) {
        return AppLocalizations::tr(key, {}, {{u"appName"_s, AppLocalizations::appName()}});
    };
    return std::make_shared<TicketPollService>(std::move(dependencies));
});

} // namespace korvel

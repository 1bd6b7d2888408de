/*
 * Builds the ticket poll service from the core dependencies and adds three desktop adapters: reply
 * alerts as system notifications, the conversation the support screens use, and localized texts.
 * The adapters look up their targets when they are constructed and hold the notifiers and the
 * notification service weakly, so a call after one of these has gone does nothing or answers
 * false. A click on an alert leads back into the messages panel and brings up the main window.
 */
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

// System notifications through the notification service while the
// settings let them; a click opens the messages panel, then the window
// comes forward.
class SettingsReplyAlerts final : public TicketReplyAlerts {
public:
    explicit SettingsReplyAlerts(ProviderRef& ref)
        : m_settings(ref.readShared(settingsProvider))
        , m_notifications(ref.readShared(notificationServiceProvider))
        , m_panel(ref.readShared(messagesPanelProvider))
        , m_window(ref.readShared(mainWindowHostProvider)) {}

    bool enabled() const override {
        const auto notifier = m_settings.lock();
        // With the settings gone the answer is false, so alerts stay off when it can't be known
        // whether the user wants them.
        return notifier && notifier->state().notificationsEnabled;
    }

    // The strings are taken by value because the coroutine may suspend, and references to the
    // caller's strings could dangle by then.
    QCoro::Task<> show(QString identifier, QString title, QString body) override {
        const std::shared_ptr<NotificationService> service = m_notifications.lock();
        if (!service)
            co_return;
        // A click can come long after show has finished, so the action captures its own pointers
        // and not this object. The panel is skipped if it has gone, while the window is held
        // strongly and is shown either way.
        NotificationService::Action click = [panel = m_panel, window = m_window]() -> QCoro::Task<> {
            if (const auto target = panel.lock())
                target->open();
            // The application is the context for the detached call, since this adapter isn't
            // captured and may no longer exist at the click.
            detach(window->show(), QCoreApplication::instance());
            co_return;
        };
        auto showing =
            service->showIdentified(std::move(identifier), std::move(title), std::move(body), click);
        co_await std::move(showing);
    }

private:
    std::weak_ptr<SettingsNotifier> m_settings;
    std::weak_ptr<NotificationService> m_notifications;
    std::weak_ptr<MessagesPanelNotifier> m_panel;
    std::shared_ptr<MainWindowHost> m_window;
};

// The conversation as the support screens hold it.
class SupportScreensTickets final : public TicketConversation {
public:
    explicit SupportScreensTickets(ProviderRef& ref)
        : m_local(ref.readShared(supportLocalProvider))
        , m_conversation(ref.readShared(conversationProvider)) {}

    bool hasConversation() const override {
        const auto target = m_local.lock();
        return target && target->state().hasConversation;
    }

    void refresh() override {
        // The caller doesn't wait for the reload: it runs detached, with the notifier itself as
        // context. Nothing is started once the notifier has gone.
        if (const auto target = m_conversation.lock())
            detach(target->refresh(), target.get());
    }

private:
    std::weak_ptr<SupportLocalNotifier> m_local;
    std::weak_ptr<ConversationNotifier> m_conversation;
};

class LocalizedTicketPollTexts final : public TicketPollTexts {
public:
    QString text(const QString& key) const override {
        // Each text is looked up with the app's name as the argument appName, so the poll service
        // can ask by key alone and needn't know about that placeholder.
        return AppLocalizations::tr(key, {}, {{u"appName"_s, AppLocalizations::appName()}});
    }
};

} // namespace

const Provider<TicketPollService>
    ticketPollServiceProvider(QStringLiteral("ticketPollServiceProvider"), [](ProviderRef& ref) {
        // The core dependencies come first because the next three lines set fields on that same
        // object before it is moved into the service.
        TicketPollService::Dependencies dependencies = coreTicketPollDependencies(ref);
        dependencies.alerts = std::make_shared<SettingsReplyAlerts>(ref);
        dependencies.conversation = std::make_shared<SupportScreensTickets>(ref);
        dependencies.texts = std::make_shared<LocalizedTicketPollTexts>();
        return std::make_shared<TicketPollService>(std::move(dependencies));
    });

} // namespace korvel

/*
 * Wires the support feature together as providers, each taking its collaborators from the
 * container through ref. Stores and notifiers are built from preferences, the clock or the
 * backend, while derived cells compute a value once and compute it again when an input emits
 * stateChanged. The derived cells form a chain: the feature flags feed the flag cell, that cell
 * and the server's answer feed the enabled cell, the panel asks the enabled cell, and the unread
 * count follows the panel. The handlers between them hold their inputs weakly, so an input that
 * has gone reads as false or zero. The last four providers build nothing themselves and take a
 * linked part instead.
 */
#include "features/support/domain/support_providers.h"

#include "core/config/brand_config.h"
#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/network/backend_dtos.h"
#include "core/network/backend_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/backend/backend_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/tickets/reply_cursors.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "core/storage/preferences/preference_value.h"
#include "features/support/data/conversation_deleted_hooks.h"
#include "features/support/data/dismissed_failures_store.h"
#include "core/providers/required_linked_part.h"
#include "features/support/domain/error_diagnostics.h"
#include "features/support/domain/messages_panel_ports.h"
#include "features/support/data/conversation_notifier.h"
#include "features/support/data/messages_last_read_notifier.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/domain/messages_unread.h"
#include "features/support/data/messages_server_notifier.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/data/support_local_repository.h"
#include "features/support/wiring/backend_ticket_desk.h"
#include "features/support/wiring/tool_failure_facts_context.h"
#include "core/binaries/tool_providers.h"
#include "core/logging/app_logger.h"
#include "core/network/shared_http_client.h"

#include <algorithm>

namespace korvel {

namespace {

// Only emptiness is tested and the text isn't parsed, so any non-empty value counts as having
// cursors. A missing key and an empty string both give false.
bool hasReplyCursors(const PreferenceStore& preferences) {
    try {
        return !preferences.getString(ReplyCursors::kPreferenceKey).value_or(QString()).isEmpty();
    } catch (const PreferenceTypeException&) {
        // A value of another type under this key counts as no cursors. The check also runs inside
        // a stateChanged handler, where an exception must not escape into Qt's signal delivery.
        return false;
    }
}

} // namespace

QString messagesFlagKey()
{
    // The brand's id is the prefix, so an id of acme gives acme_messages_enabled.
    // messagesFlagOnProvider compares the whole key, case included, so the flag on the backend has
    // to be spelled exactly like this.
    return BrandConfig::current().id() + QStringLiteral("_messages_enabled");
}

const Provider<SupportLocalRepository> supportLocalRepositoryProvider(
    QStringLiteral("supportLocalRepositoryProvider"),
    [](ProviderRef& ref) { return std::make_shared<SupportLocalRepository>(ref.watchShared(sharedPreferencesProvider)); });

const Provider<ConversationDeletedHooks> conversationDeletedHooksProvider(
    QStringLiteral("conversationDeletedHooksProvider"), [](ProviderRef&) { return ConversationDeletedHooks(); });

const Provider<SupportLocalNotifier> supportLocalProvider(QStringLiteral("supportLocalProvider"), [](ProviderRef& ref) {
    // The parts are given by position, so their order here has to follow the order Parts expects.
    return std::make_shared<SupportLocalNotifier>(SupportLocalNotifier::Parts{
        ref.watchShared(supportLocalRepositoryProvider), ref.watchShared(sharedPreferencesProvider),
        ref.watchShared(conversationDeletedHooksProvider), ref.watchShared(clockProvider)});
});

const Provider<FailureFactsContext> failureFactsContextProvider(
    QStringLiteral("failureFactsContextProvider"), [](ProviderRef& ref) -> std::shared_ptr<FailureFactsContext> {
    // The proxy is passed by reference and the context keeps that reference, so the proxy has to
    // outlive it; the other two are shared pointers that the context owns jointly.
    return std::make_shared<ToolFailureFactsContext>(SharedHttpClient::toolProxy(), ref.readShared(binaryManagerProvider),
                                                     ref.readShared(timerSourceProvider));
});

const Provider<StateCell<bool>> hasAnyConversationProvider(QStringLiteral("hasAnyConversationProvider"),
                                                           [](ProviderRef& ref) {
    const auto local = ref.watchShared(supportLocalProvider);
    const auto preferences = ref.watchShared(sharedPreferencesProvider);
    // This function ends up inside a connection on the local notifier. A strong capture of that
    // notifier would make it keep itself alive, so both inputs are held weakly and locked on each
    // call.
    const auto hasAny = [weakLocal = std::weak_ptr(local), weakPreferences = std::weak_ptr(preferences)] {
        const auto notifier = weakLocal.lock();
        const auto store = weakPreferences.lock();
        if (notifier && notifier->state().hasConversation)
            return true;
        // The stored cursors are the second source: with no conversation in the local state, or
        // with the notifier gone, a non-empty cursor value is still enough for true.
        return store && hasReplyCursors(*store);
    };
    // The first value is computed here, since the connection below reports changes only and a
    // reader may ask before the first one.
    auto cell = std::make_shared<StateCell<bool>>(hasAny());
    // The cell is the connection's context object, so Qt drops the connection when the cell is
    // destroyed and the raw target pointer isn't used after that. The handler runs on the local
    // notifier's changes, so cursors written on their own are read at its next one.
    QObject::connect(local.get(), &StateNotifierBase::stateChanged, cell.get(),
                     [target = cell.get(), hasAny] { target->set(hasAny()); });
    return cell;
});

const Provider<MessagesServerNotifier> messagesServerProvider(QStringLiteral("messagesServerProvider"),
                                                              [](ProviderRef& ref) {
    return std::make_shared<MessagesServerNotifier>(ref.watchShared(sharedPreferencesProvider));
});

const Provider<StateCell<bool>> messagesFlagOnProvider(QStringLiteral("messagesFlagOnProvider"), [](ProviderRef& ref) {
    const auto flags = ref.watchShared(featureFlagsProvider);
    // The connections live inside the watched cells: they hold them weakly.
    const auto flagOn = [weak = std::weak_ptr(flags)] {
        const auto cell = weak.lock();
        // With the flags gone the feature reads as off, the same answer as for a flag that isn't
        // in the list.
        if (!cell)
            return false;
        const QString key = messagesFlagKey();
        const auto& list = cell->state();
        // One enabled entry is enough if the key occurs twice: a disabled entry followed by an
        // enabled one gives true, and a list with the disabled one alone gives false.
        return std::any_of(list.begin(), list.end(),
                           [&](const FeatureFlagResponse& flag) { return flag.key == key && flag.enabled; });
    };
    auto cell = std::make_shared<StateCell<bool>>(flagOn());
    QObject::connect(flags.get(), &StateNotifierBase::stateChanged, cell.get(),
                     [target = cell.get(), flagOn] { target->set(flagOn()); });
    return cell;
});

const Provider<StateCell<bool>> messagesEnabledProvider(QStringLiteral("messagesEnabledProvider"), [](ProviderRef& ref) {
    const auto flagOn = ref.watchShared(messagesFlagOnProvider);
    const auto served = ref.watchShared(messagesServerProvider);
    const auto enabled = [weakFlag = std::weak_ptr(flagOn), weakServed = std::weak_ptr(served)] {
        const auto flag = weakFlag.lock();
        const auto server = weakServed.lock();
        // Both sides have to agree. Flag on and server off gives false, as does flag off and
        // server on, or either input having gone.
        return flag && server && flag->state() && server->state();
    };
    auto cell = std::make_shared<StateCell<bool>>(enabled());
    // One handler serves both inputs because it reads both states afresh, so it doesn't matter
    // which of them changes first.
    const auto follow = [target = cell.get(), enabled] { target->set(enabled()); };
    QObject::connect(flagOn.get(), &StateNotifierBase::stateChanged, cell.get(), follow);
    QObject::connect(served.get(), &StateNotifierBase::stateChanged, cell.get(), follow);
    return cell;
});

const Provider<StateCell<QString>> supportFaqFocusProvider(QStringLiteral("supportFaqFocusProvider"),
                                                           [](ProviderRef&) { return std::make_shared<StateCell<QString>>(); });

const Provider<MessagesPanelNotifier> messagesPanelProvider(QStringLiteral("messagesPanelProvider"), [](ProviderRef& ref) {
    MessagesPanelNotifier::Deps deps;
    // The callback is stored inside the panel notifier, so it holds the cell weakly. Once the cell
    // has gone the panel is told that messages are off.
    const std::weak_ptr<StateCell<bool>> enabled = ref.watchShared(messagesEnabledProvider);
    deps.messagesEnabled = [enabled] {
        const auto cell = enabled.lock();
        return cell && cell->state();
    };
    const std::weak_ptr<NavigationNotifier> navigation = ref.readShared(navigationProvider);
    // Navigation is held weakly too, and a request to open the support screen after it has gone
    // does nothing.
    deps.openSupportScreen = [navigation] {
        if (const auto target = navigation.lock())
            target->navigateToTab(Destination::support);
    };
    return std::make_shared<MessagesPanelNotifier>(std::move(deps));
});

const Provider<ErrorDiagnostics> errorDiagnosticsProvider(QStringLiteral("errorDiagnosticsProvider"), [](ProviderRef& ref) {
    const auto preferences = ref.watchShared(sharedPreferencesProvider);
    std::optional<QString> stored;
    // A value of the wrong type is logged and leaves stored empty, so the diagnostics are still
    // created, just without saved incidents, and the provider doesn't throw.
    try {
        stored = preferences->getString(QStringLiteral("agent_error_incidents"));
    } catch (const PreferenceTypeException& error) {
        appLogger().warning(QStringLiteral("ErrorDiagnostics: failed to load: ") + QString::fromUtf8(error.what()));
    }
    return std::make_shared<ErrorDiagnostics>(stored, ref.readShared(clockProvider));
});

const Provider<DismissedFailures> dismissedFailuresProvider(QStringLiteral("dismissedFailuresProvider"),
                                                            [](ProviderRef& ref) -> std::shared_ptr<DismissedFailures> {
    return std::make_shared<DismissedFailuresStore>(ref.watchShared(sharedPreferencesProvider));
});

const Provider<SupportTicketDesk> supportTicketDeskProvider(QStringLiteral("supportTicketDeskProvider"),
                                                            [](ProviderRef& ref) -> std::shared_ptr<SupportTicketDesk> {
    return std::make_shared<BackendTicketDesk>(ref.readShared(backendServiceProvider), ref.watchShared(sharedPreferencesProvider));
});

const Provider<ConversationNotifier> conversationProvider(QStringLiteral("conversationProvider"), [](ProviderRef& ref) {
    const std::weak_ptr<BackendService> backend = ref.readShared(backendServiceProvider);
    return std::make_shared<ConversationNotifier>([backend]() -> QCoro::Task<Result<QList<ConversationThreadDto>>> {
        // The strong pointer lives in the coroutine's frame and keeps the backend alive while the
        // request is suspended. The captured weak pointer is read before the first suspension and
        // isn't needed after it.
        const auto facade = backend.lock();
        // A backend that has gone comes back as a failed Result and not as an exception, so the
        // notifier can handle it through the type it already receives.
        if (!facade)
            co_return Result<QList<ConversationThreadDto>>::failure(std::runtime_error("the backend facade is gone"));
        auto loading = facade->getConversation();
        co_return co_await std::move(loading);
    });
});

const Provider<MessagesLastReadNotifier> messagesLastReadProvider(QStringLiteral("messagesLastReadProvider"),
                                                                  [](ProviderRef& ref) {
    return std::make_shared<MessagesLastReadNotifier>(ref.watchShared(sharedPreferencesProvider), ref.readShared(clockProvider));
});

const Provider<StateCell<int>> messagesUnreadProvider(QStringLiteral("messagesUnreadProvider"), [](ProviderRef& ref) {
    const auto panel = ref.watchShared(messagesPanelProvider);
    const auto lastRead = ref.watchShared(messagesLastReadProvider);
    const auto conversation = ref.watchShared(conversationProvider);
    // The connections live inside the watched notifiers: they hold them weakly.
    const auto count = [weakPanel = std::weak_ptr(panel), weakRead = std::weak_ptr(lastRead),
                        weakConversation = std::weak_ptr(conversation)] {
        const auto open = weakPanel.lock();
        const auto read = weakRead.lock();
        const auto threads = weakConversation.lock();
        // An open panel shows every answer: nothing is unread while it is open.
        if (!open || !read || !threads || open->state().open)
            return 0;
        return unreadTeamMessages(threads->state().threads, read->state());
    };
    auto cell = std::make_shared<StateCell<int>>(count());
    // The count depends on three sources: the panel opening or closing, the last read state and
    // the loaded threads. If unreadTeamMessages gives 2, opening the panel sets the cell to 0, and
    // closing it brings back 2 unless the threads or the last read state changed meanwhile.
    const auto follow = [target = cell.get(), count] { target->set(count()); };
    QObject::connect(panel.get(), &StateNotifierBase::stateChanged, cell.get(), follow);
    QObject::connect(lastRead.get(), &StateNotifierBase::stateChanged, cell.get(), follow);
    QObject::connect(conversation.get(), &StateNotifierBase::stateChanged, cell.get(), follow);
    return cell;
});

const Provider<SupportFailureRows> supportFailureRowsProvider(
    QStringLiteral("supportFailureRowsProvider"),
    [](ProviderRef& ref) { return requiredLinkedPart<SupportFailureRows>(ref, "SupportFailureRows"); });

const Provider<SupportIncidentFeed> supportIncidentFeedProvider(
    QStringLiteral("supportIncidentFeedProvider"),
    [](ProviderRef& ref) { return requiredLinkedPart<SupportIncidentFeed>(ref, "SupportIncidentFeed"); });

const Provider<SupportCrashLineTexts> supportCrashLineTextsProvider(
    QStringLiteral("supportCrashLineTextsProvider"),
    [](ProviderRef& ref) { return requiredLinkedPart<SupportCrashLineTexts>(ref, "SupportCrashLineTexts"); });

const Provider<SupportDownloadTitles> supportDownloadTitlesProvider(
    QStringLiteral("supportDownloadTitlesProvider"),
    [](ProviderRef& ref) { return requiredLinkedPart<SupportDownloadTitles>(ref, "SupportDownloadTitles"); });

} // namespace korvel

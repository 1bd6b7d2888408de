#pragma once

#include "core/network/state_cell.h"
#include "core/providers/provider.h"

namespace korvel {

class ConversationDeletedHooks;
class DismissedFailures;
class ErrorDiagnostics;
class SupportTicketDesk;
class FailureFactsContext;
class ConversationNotifier;
class MessagesLastReadNotifier;
class MessagesPanelNotifier;
class MessagesServerNotifier;
class SupportLocalNotifier;
class SupportLocalRepository;
class SupportCrashLineTexts;
class SupportDownloadTitles;
class SupportFailureRows;
class SupportIncidentFeed;

extern const Provider<SupportLocalRepository> supportLocalRepositoryProvider;
extern const Provider<SupportLocalNotifier> supportLocalProvider;
// The tools' proxy and the installed yt-dlp, as each failure's facts take them.
extern const Provider<FailureFactsContext> failureFactsContextProvider;
// Whether the user has a conversation with the support team: the local mark,
// else the ticket poller's reply cursors; follows every change of the state.
extern const Provider<StateCell<bool>> hasAnyConversationProvider;
extern const Provider<ConversationDeletedHooks> conversationDeletedHooksProvider;
extern const Provider<MessagesServerNotifier> messagesServerProvider;
// True while the backend's feature flags hold this brand's messages flag,
// enabled; follows every flag fetch.
extern const Provider<StateCell<bool>> messagesFlagOnProvider;
// True while the messages flag is on and the backend serves the routes.
extern const Provider<StateCell<bool>> messagesEnabledProvider;
// The FAQ entry the support screen shows first when it opens.
extern const Provider<StateCell<QString>> supportFaqFocusProvider;
extern const Provider<MessagesPanelNotifier> messagesPanelProvider;
// The recurring failure patterns, read once from "agent_error_incidents".
extern const Provider<ErrorDiagnostics> errorDiagnosticsProvider;
extern const Provider<DismissedFailures> dismissedFailuresProvider;
// New tickets with the support team, through the maker's backend.
extern const Provider<SupportTicketDesk> supportTicketDeskProvider;
// The user's conversation with the support team, loaded from the backend.
extern const Provider<ConversationNotifier> conversationProvider;

// When the user last read the messages.
extern const Provider<MessagesLastReadNotifier> messagesLastReadProvider;
// The team's answers not read yet; 0 while the panel is open.
extern const Provider<StateCell<int>> messagesUnreadProvider;

// The parts of the messages panel that the features above support link in:
// the incidents' failed rows and feed, the crash signals' line texts and
// the download list's titles.
extern const Provider<SupportFailureRows> supportFailureRowsProvider;
extern const Provider<SupportIncidentFeed> supportIncidentFeedProvider;
extern const Provider<SupportCrashLineTexts> supportCrashLineTextsProvider;
extern const Provider<SupportDownloadTitles> supportDownloadTitlesProvider;

// The name of this brand's messages feature flag.
QString messagesFlagKey();

} // namespace korvel

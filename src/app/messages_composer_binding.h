#pragma once

class QObject;

namespace korvel {

class MessagesComposerModel;
class ProviderContainer;

// The messages panel's composer over the backend, the ticket poll, the
// failure section's rows, the log and analytics.
MessagesComposerModel* createMessagesComposer(ProviderContainer& container, QObject* parent);

} // namespace korvel

#pragma once

class QObject;

namespace korvel {

class MessagesPanelModel;
class ProviderContainer;

// The messages panel over the support side's timeline, with its composer
// over the backend, the ticket poll, the failure section's rows, the log
// and analytics; owned by `parent`.
MessagesPanelModel* createMessagesPanel(ProviderContainer& container, QObject* parent);

} // namespace korvel

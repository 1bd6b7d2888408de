#pragma once

#include "core/providers/state_notifier.h"
#include "features/support/domain/support_conversation.h"

namespace korvel {

// What the messages panel and its strip button read around the panel: the
// unread answers, whether the feature is on, and what opening it refreshes.
// `stateChanged` follows the count and the switch; `conversationChanged`
// each new value of the conversation.
class MessagesReading : public StateNotifierBase {
    Q_OBJECT
public:
    using StateNotifierBase::StateNotifierBase;

    virtual int unread() const = 0;
    virtual bool enabled() const = 0;
    virtual const ConversationState& conversation() const = 0;
    // Everything shown up to now counts as read.
    virtual void markRead() = 0;
    // The conversation (when the user has one) and the incident feed are fetched again.
    virtual void refresh() = 0;
    // The conversation is loaded again, after a failed load.
    virtual void reloadConversation() = 0;

Q_SIGNALS:
    void conversationChanged();
};

} // namespace korvel

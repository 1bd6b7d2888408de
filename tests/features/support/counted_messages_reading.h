#pragma once

#include "features/support/domain/messages_reading.h"

namespace korvel::test {

// Unread answers and the feature's switch as a test sets them; counts what
// the panel marks read and refreshes.
class CountedReading final : public MessagesReading {
public:
    int count = 0;
    bool on = true;
    int marks = 0;
    int refreshes = 0;
    int reloads = 0;
    ConversationState threads;
    int unread() const override { return count; }
    bool enabled() const override { return on; }
    void markRead() override { ++marks; }
    const ConversationState& conversation() const override { return threads; }
    void refresh() override { ++refreshes; }
    void reloadConversation() override { ++reloads; }
    void setConversation(ConversationState next)
    {
        threads = std::move(next);
        Q_EMIT conversationChanged();
    }
    void set(int unread, bool enabled)
    {
        count = unread;
        on = enabled;
        Q_EMIT stateChanged();
    }
};

} // namespace korvel::test

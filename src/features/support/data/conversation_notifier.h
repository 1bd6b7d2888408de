#pragma once

#include "core/errors/result.h"
#include "core/providers/shared_flights.h"
#include "features/support/domain/support_conversation.h"

#include <QCoroTask>
#include <functional>

namespace korvel {

// Holds the user's conversation with the support team, reloaded from the
// backend one load at a time.
class ConversationNotifier final : public SupportConversation {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<Result<QList<ConversationThreadDto>>>()>;

    explicit ConversationNotifier(Fetch fetch, QObject* parent = nullptr);

    const ConversationState& state() const override { return m_state; }
    // A call while a load runs joins it.
    QCoro::Task<> refresh();
    void replaceThread(ConversationThreadDto thread) override;
    // The conversation was deleted: loaded, with no thread.
    void clear();

private:
    QCoro::Task<bool> load();
    void publish(ConversationState next);

    Fetch m_fetch;
    ConversationState m_state;
    SharedFlights<bool> m_flight;
};

} // namespace korvel

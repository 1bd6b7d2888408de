#pragma once

#include "core/errors/result.h"
#include "core/network/support_records.h"
#include "core/providers/shared_flights.h"
#include "core/providers/state_notifier.h"

#include <QCoroTask>
#include <functional>
#include <optional>

namespace korvel {

// The conversation threads with the support team as last loaded: loading
// only while nothing is on screen yet, the threads once loaded, or the
// failure of the last load (which keeps no threads).
struct ConversationState {
    bool loading = false;
    QList<ConversationThreadDto> threads;
    std::optional<QString> error;
};

// Holds the user's conversation with the support team, reloaded from the
// backend one load at a time.
class ConversationNotifier final : public StateNotifierBase {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<Result<QList<ConversationThreadDto>>>()>;

    explicit ConversationNotifier(Fetch fetch, QObject* parent = nullptr);

    const ConversationState& state() const { return m_state; }
    // A call while a load runs joins it.
    QCoro::Task<> refresh();
    // A thread the backend answered with takes its old copy's place, or
    // comes first when it is new.
    void replaceThread(ConversationThreadDto thread);

private:
    QCoro::Task<bool> load();
    void publish(ConversationState next);

    Fetch m_fetch;
    ConversationState m_state;
    SharedFlights<bool> m_flight;
};

} // namespace korvel

#pragma once

#include "core/network/support_records.h"
#include "core/providers/state_notifier.h"

#include <QList>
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

// The conversation with the support team as the screens read and extend it.
class SupportConversation : public StateNotifierBase {
public:
    using StateNotifierBase::StateNotifierBase;

    virtual const ConversationState& state() const = 0;
    // A thread the backend answered with takes its old copy's place, or
    // comes first when it is new.
    virtual void replaceThread(ConversationThreadDto thread) = 0;
};

} // namespace korvel

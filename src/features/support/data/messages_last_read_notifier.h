#pragma once

#include "core/platform/clock.h"
#include "core/providers/state_notifier.h"

#include <memory>

namespace korvel {

class PreferenceStore;

// When the user last read the messages, kept across restarts under
// "messages.lastReadAt" (milliseconds since the epoch); the epoch until then.
class MessagesLastReadNotifier final : public StateNotifier<Instant> {
    Q_OBJECT
public:
    MessagesLastReadNotifier(std::shared_ptr<PreferenceStore> preferences, std::shared_ptr<const Clock> clock,
                             QObject* parent = nullptr);

    void markRead();

    static constexpr const char* storageKey = "messages.lastReadAt";

private:
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace korvel

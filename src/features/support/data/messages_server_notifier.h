#pragma once

#include "core/providers/state_notifier.h"

#include <memory>

namespace korvel {

class PreferenceStore;

// Whether the backend serves the messages routes, as the last conclusive
// incident feed fetch found; remembered under "messages.server.v1" so a
// restart does not switch the feature off until the next fetch.
class MessagesServerNotifier final : public StateNotifier<bool> {
    Q_OBJECT
public:
    explicit MessagesServerNotifier(std::shared_ptr<PreferenceStore> preferences, QObject* parent = nullptr);

    void record(bool served);

    static constexpr const char* storageKey = "messages.server.v1";

private:
    std::shared_ptr<PreferenceStore> m_preferences;
};

} // namespace korvel

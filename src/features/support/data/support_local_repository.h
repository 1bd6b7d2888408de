#pragma once

#include "features/support/domain/support_local_state.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class PreferenceStore;

// The support side's state as stored under "messages.local.v1".
class SupportLocalRepository final {
public:
    explicit SupportLocalRepository(std::shared_ptr<PreferenceStore> preferences);

    // The stored state; a stored text that is no JSON or holds a value of the
    // wrong type anywhere is removed, and the state starts empty.
    SupportLocalState load() const;
    // Stores the capped state; throws when the preference store refuses it.
    QCoro::Task<> save(SupportLocalState state) const;

    static constexpr const char* storageKey = "messages.local.v1";

private:
    std::shared_ptr<PreferenceStore> m_preferences;
};

} // namespace korvel

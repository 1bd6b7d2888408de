#include "core/services/backend/policy_telemetry_consent.h"

#include "core/services/backend/telemetry_policy.h"

namespace korvel {

PolicyTelemetryConsent::PolicyTelemetryConsent(std::shared_ptr<TelemetryPolicy> policy)
    : m_policy(std::move(policy)) {
    // The policy cannot forget a listener, so it holds only a weak view of ours.
    std::weak_ptr<Listeners> listeners = m_listeners;
    m_policy->addCategoryListener([listeners](TelemetryCategory, bool) {
        const auto current = listeners.lock();
        if (!current)
            return;
        const Listeners snapshot = *current;
        for (const auto& [id, listener] : snapshot)
            listener();
    });
}

bool PolicyTelemetryConsent::crashReportsEnabled() const {
    return m_policy->crashReportsEnabled();
}

bool PolicyTelemetryConsent::usageEnabled() const {
    return m_policy->usageEnabled();
}

int PolicyTelemetryConsent::addListener(Listener listener) {
    m_listeners->emplace(m_nextId, std::move(listener));
    return m_nextId++;
}

void PolicyTelemetryConsent::removeListener(int id) {
    m_listeners->erase(id);
}

} // namespace korvel

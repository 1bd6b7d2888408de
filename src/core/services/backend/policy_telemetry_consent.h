#pragma once

#include "core/services/backend/telemetry_consent.h"

#include <map>
#include <memory>

namespace korvel {

class TelemetryPolicy;

// The consent the diagnostics services read, as the settings' policy holds
// it at each moment; every change of a switch reaches the listeners.
class PolicyTelemetryConsent final : public TelemetryConsent {
public:
    explicit PolicyTelemetryConsent(std::shared_ptr<TelemetryPolicy> policy);

    bool crashReportsEnabled() const override;
    bool usageEnabled() const override;
    int addListener(Listener listener) override;
    void removeListener(int id) override;

private:
    using Listeners = std::map<int, Listener>;

    std::shared_ptr<TelemetryPolicy> m_policy;
    // Shared with the policy's own listener, which outlives this object.
    std::shared_ptr<Listeners> m_listeners = std::make_shared<Listeners>();
    int m_nextId = 1;
};

} // namespace korvel

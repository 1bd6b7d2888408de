#pragma once

#include "core/platform/monotonic_clock.h"
#include "core/services/circuit_breaker/circuit_breaker_outcomes.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

enum class CircuitBreakerState { closed, open, halfOpen };
QString toString(CircuitBreakerState state);

// Holds off a media site that keeps failing: three counted failures within
// five minutes open its circuit for 60 s, then exactly one probe request is
// let through and its outcome closes or re-opens the circuit. Keys are the
// site keys of PlatformDetector::circuitKey. UI loop only.
class CircuitBreakerService final : public CircuitBreakerOutcomes {
public:
    explicit CircuitBreakerService(std::shared_ptr<const MonotonicClock> clock);

    CircuitBreakerState getState(const QString& key);
    // May take the half-open probe lease: the caller that gets true is the probe.
    bool isRequestAllowed(const QString& key);
    void recordSuccess(const QString& key) override;
    void recordFailure(const QString& key) override;
    void recordParserFailure(const QString& key, const QString& reason) override;
    void releaseProbe(const QString& key) override;
    bool hasHalfOpenProbeInFlight(const QString& key);
    int getRemainingCooldownSeconds(const QString& key) const;

private:
    struct PlatformCircuit {
        CircuitBreakerState state = CircuitBreakerState::closed;
        int failureCount = 0;
        std::optional<Microseconds> windowStartedAt;
        std::optional<Microseconds> openedAt;
        bool probeInFlight = false;
        std::optional<Microseconds> probeLeasedAt;

        void clearProbe();
        void reset();
    };

    bool probeLeaseLive(const QString& key, PlatformCircuit& circuit);
    void open(PlatformCircuit& circuit);

    std::shared_ptr<const MonotonicClock> m_clock;
    QHash<QString, PlatformCircuit> m_circuits;
};

} // namespace korvel

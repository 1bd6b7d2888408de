#pragma once

#include "core/providers/provider.h"

namespace korvel {

class CircuitBreakerService;
class MonotonicClock;
class ProcessWorkAdmissionGate;

// Elapsed time for durations, read from the injected clock so that a clock
// jumping backwards never lengthens a wait.
extern const Provider<MonotonicClock> monotonicClockProvider;

// The one gate of the process; it holds new work back while a mandatory
// update of the installed version is pending.
extern const Provider<ProcessWorkAdmissionGate> processWorkAdmissionGateProvider;

// The per-site breaker that extraction and downloads share.
extern const Provider<CircuitBreakerService> circuitBreakerProvider;

} // namespace korvel

#pragma once

#include <qcorotask.h>

namespace korvel {

// Where the settings screen keeps the two telemetry consents; a refused
// write reaches the caller as an error.
class TelemetryConsentWrites {
public:
    virtual ~TelemetryConsentWrites() = default;

    virtual QCoro::Task<> setCrashReportsEnabled(bool enabled) = 0;
    virtual QCoro::Task<> setUsageEnabled(bool enabled) = 0;
};

} // namespace korvel

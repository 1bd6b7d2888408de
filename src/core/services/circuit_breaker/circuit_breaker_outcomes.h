#pragma once

#include <QString>

namespace korvel {

// What a request tells the circuit breaker once it knows how a site answered.
// Keys are the site keys of PlatformDetector::circuitKey.
class CircuitBreakerOutcomes {
public:
    virtual ~CircuitBreakerOutcomes() = default;
    virtual void recordSuccess(const QString& key) = 0;
    virtual void recordFailure(const QString& key) = 0;
    // A failure that says nothing about the site's health (parser, sign-in).
    virtual void recordParserFailure(const QString& key, const QString& reason) = 0;
    virtual void releaseProbe(const QString& key) = 0;
};

} // namespace korvel

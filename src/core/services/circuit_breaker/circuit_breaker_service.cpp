/*
 * Keeps one circuit per site key in a hash and decides from it whether a request may go out. No
 * timer runs: an open circuit turns half-open only when getState() is called after the cool-down,
 * which isRequestAllowed() does first. A caller that was let through then reports back with a
 * record method or releaseProbe(), and a recorded outcome may close or open the circuit. Keys
 * without an entry count as closed; recordFailure() is what creates entries.
 */
#include "core/services/circuit_breaker/circuit_breaker_service.h"

#include <QDebug>

namespace korvel {

namespace {

constexpr int kFailureThreshold = 3;
constexpr auto kFailureWindow = std::chrono::seconds(300);
constexpr auto kCoolDown = std::chrono::seconds(60);
constexpr auto kProbeLease = std::chrono::seconds(120);

// Console diagnostics only; these lines reach no log file.
void trace(const QString& key, const QString& line)
{
    qDebug().noquote() << QStringLiteral("[CircuitBreaker]") << key << line;
}

} // namespace

QString toString(CircuitBreakerState state)
{
    switch (state) {
    case CircuitBreakerState::closed:
        return QStringLiteral("closed");
    case CircuitBreakerState::open:
        return QStringLiteral("open");
    case CircuitBreakerState::halfOpen:
        return QStringLiteral("halfOpen");
    }
    return QStringLiteral("closed");
}

// The flag and its time are cleared together, so no old lease time is left for the next probe.
void CircuitBreakerService::PlatformCircuit::clearProbe()
{
    probeInFlight = false;
    probeLeasedAt.reset();
}

void CircuitBreakerService::PlatformCircuit::reset()
{
    state = CircuitBreakerState::closed;
    failureCount = 0;
    windowStartedAt.reset();
    openedAt.reset();
    clearProbe();
}

CircuitBreakerService::CircuitBreakerService(std::shared_ptr<const MonotonicClock> clock)
    : m_clock(std::move(clock))
{
}

CircuitBreakerState CircuitBreakerService::getState(const QString& key)
{
    const auto it = m_circuits.find(key);
    if (it == m_circuits.end())
        return CircuitBreakerState::closed;
    PlatformCircuit& circuit = *it;
    if (circuit.state == CircuitBreakerState::open && circuit.openedAt
        && m_clock->elapsed() - *circuit.openedAt >= kCoolDown) {
        circuit.state = CircuitBreakerState::halfOpen;
        circuit.clearProbe();
        trace(key, QStringLiteral("open -> halfOpen"));
    }
    return circuit.state;
}

bool CircuitBreakerService::probeLeaseLive(const QString& key, PlatformCircuit& circuit)
{
    if (!circuit.probeInFlight)
        return false;
    // A probe whose caller does not report back would keep the site shut for good, so its lease is
    // limited: at 119 s it still holds, at 120 s it is cleared and the next request can become the
    // probe.
    if (circuit.probeLeasedAt && m_clock->elapsed() - *circuit.probeLeasedAt < kProbeLease)
        return true;
    circuit.clearProbe();
    trace(key, QStringLiteral("expired probe lease released"));
    return false;
}

bool CircuitBreakerService::isRequestAllowed(const QString& key)
{
    switch (getState(key)) {
    case CircuitBreakerState::closed:
        return true;
    case CircuitBreakerState::open:
        return false;
    case CircuitBreakerState::halfOpen:
        break;
    }
    // Only an existing entry can be half-open, so operator[] adds nothing here.
    PlatformCircuit& circuit = m_circuits[key];
    if (probeLeaseLive(key, circuit))
        return false;
    circuit.probeInFlight = true;
    circuit.probeLeasedAt = m_clock->elapsed();
    trace(key, QStringLiteral("half-open probe leased"));
    return true;
}

void CircuitBreakerService::open(PlatformCircuit& circuit)
{
    circuit.state = CircuitBreakerState::open;
    circuit.openedAt = m_clock->elapsed();
    circuit.clearProbe();
}

void CircuitBreakerService::recordFailure(const QString& key)
{
    PlatformCircuit& circuit = m_circuits[key];
    switch (circuit.state) {
    // Requests let through before the circuit opened can still fail afterwards. Ignoring them
    // leaves openedAt alone, so late failures do not stretch the cool-down.
    case CircuitBreakerState::open:
        trace(key, QStringLiteral("failure ignored while open"));
        return;
    case CircuitBreakerState::halfOpen:
        open(circuit);
        trace(key, QStringLiteral("probe failed: halfOpen -> open"));
        return;
    case CircuitBreakerState::closed:
        break;
    }
    const Microseconds now = m_clock->elapsed();
    // The window starts at its first failure and does not slide. Failures at 0, 200 and 300 s open
    // the circuit. With the third at 310 s they do not: 310 > 300 restarts the count at 1 and
    // begins a new window there.
    if (circuit.windowStartedAt && now - *circuit.windowStartedAt > kFailureWindow) {
        circuit.failureCount = 0;
        circuit.windowStartedAt.reset();
    }
    ++circuit.failureCount;
    if (!circuit.windowStartedAt)
        circuit.windowStartedAt = now;
    if (circuit.failureCount >= kFailureThreshold) {
        open(circuit);
        trace(key, QStringLiteral("closed -> open after %1 failures").arg(circuit.failureCount));
    }
}

void CircuitBreakerService::recordSuccess(const QString& key)
{
    const auto it = m_circuits.find(key);
    if (it == m_circuits.end())
        return;
    const bool wasClosed = it->state == CircuitBreakerState::closed;
    // Wipes the failure count too, so failures add up only while no success comes between them.
    it->reset();
    if (!wasClosed)
        trace(key, QStringLiteral("-> closed"));
}

void CircuitBreakerService::recordParserFailure(const QString& key, const QString& reason)
{
    // A probe that ends this way closes the circuit, as a success would. A closed circuit keeps
    // its failure count and an open one stays open.
    const auto it = m_circuits.find(key);
    if (it != m_circuits.end() && it->state == CircuitBreakerState::halfOpen)
        it->reset();
    trace(key, QStringLiteral("uncounted failure: ") + reason);
}

void CircuitBreakerService::releaseProbe(const QString& key)
{
    // The circuit stays half-open, so the next isRequestAllowed() can lease a new probe at once.
    const auto it = m_circuits.find(key);
    if (it != m_circuits.end() && it->probeInFlight)
        it->clearProbe();
}

bool CircuitBreakerService::hasHalfOpenProbeInFlight(const QString& key)
{
    if (!m_circuits.contains(key) || getState(key) != CircuitBreakerState::halfOpen)
        return false;
    return probeLeaseLive(key, m_circuits[key]);
}

int CircuitBreakerService::getRemainingCooldownSeconds(const QString& key) const
{
    const auto it = m_circuits.constFind(key);
    if (it == m_circuits.cend() || it->state != CircuitBreakerState::open || !it->openedAt)
        return 0;
    // Rounds down: 12.3 s after opening, 47.7 s remain and 47 is returned, and during the last
    // second the answer is 0 though the circuit is still open. The clamp covers a cool-down that
    // has passed without a getState() call to move the state on.
    const Microseconds remaining = kCoolDown - (m_clock->elapsed() - *it->openedAt);
    return std::max<qint64>(0, std::chrono::floor<std::chrono::seconds>(remaining).count());
}

} // namespace korvel

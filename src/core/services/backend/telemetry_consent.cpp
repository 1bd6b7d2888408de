#include "core/services/backend/telemetry_consent.h"

namespace korvel {

int FixedTelemetryConsent::addListener(Listener listener)
{
    m_listeners.emplace(m_nextId, std::move(listener));
    return m_nextId++;
}

void FixedTelemetryConsent::removeListener(int id)
{
    m_listeners.erase(id);
}

void FixedTelemetryConsent::set(bool crashReports, bool usage)
{
    if (crashReports == m_crashReports && usage == m_usage)
        return;
    m_crashReports = crashReports;
    m_usage = usage;
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners)
        listener();
}

} // namespace korvel

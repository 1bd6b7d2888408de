/*
 * Stores the two consent switches and tells listeners after a real change: set() updates both
 * members first, then calls the category listeners once per changed switch, then the plain
 * listeners.
 */
#include "core/services/backend/telemetry_policy.h"

#include <utility>
#include <vector>

namespace korvel {

TelemetryPolicy::TelemetryPolicy(bool crashReportsEnabled, bool usageEnabled)
    : m_crashReports(crashReportsEnabled)
    , m_usage(usageEnabled) {}

void TelemetryPolicy::set(std::optional<bool> crashReports, std::optional<bool> usage) {
    std::vector<std::pair<TelemetryCategory, bool>> changes;
    if (crashReports && *crashReports != m_crashReports) {
        m_crashReports = *crashReports;
        changes.emplace_back(TelemetryCategory::diagnostics, m_crashReports);
    }
    if (usage && *usage != m_usage) {
        m_usage = *usage;
        changes.emplace_back(TelemetryCategory::usage, m_usage);
    }
    if (changes.empty())
        return;
    // Each list is copied before its loop, so a listener that adds another during its call cannot
    // disturb the iteration; the newcomer hears of later changes.
    const auto categoryListeners = m_categoryListeners;
    for (const auto& listener : categoryListeners)
        for (const auto& [category, value] : changes)
            listener(category, value);
    const auto listeners = m_listeners;
    for (const auto& listener : listeners)
        listener(m_usage);
}

} // namespace korvel

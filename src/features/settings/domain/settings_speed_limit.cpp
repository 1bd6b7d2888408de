/*
 * Picks the five speed settings out of the record and resolves them against the clock's local time
 * of day.
 */
#include "features/settings/domain/settings_speed_limit.h"

#include "core/platform/clock.h"
#include "core/providers/app/speed_limit.h"
#include "features/settings/domain/settings_state.h"

namespace korvel {

std::optional<qint64> resolveSpeedLimitBytesAt(const SettingsState& s, const Clock& clock) {
    // Filled by position, so two swapped integers would still compile.
    const SpeedLimitSettings limits{s.quietHoursEnabled, s.quietHoursStart, s.quietHoursEnd,
                                    s.quietHoursBandwidthKbps, s.globalBandwidthLimit};
    return resolveSpeedLimitBytes(limits, toLocalDateTime(clock.now()).time());
}

} // namespace korvel

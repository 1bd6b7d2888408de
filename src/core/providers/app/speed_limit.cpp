/*
 * Works out the download limit in force at a given time. The quiet-hours window decides whether
 * the quiet limit applies, the two limits are then combined, and the result is turned from KB/s
 * into bytes per second.
 */
#include "core/providers/app/speed_limit.h"

#include <algorithm>

namespace korvel {

bool QuietHoursService::isQuietHour(int startMinute, int endMinute, QTime now)
{
    const int m = now.hour() * 60 + now.minute();
    if (startMinute < endMinute)
        return startMinute <= m && m < endMinute;
    // From 1320 to 420 (22:00 to 07:00), 23:30 is minute 1410 and quiet, while 07:00 itself is
    // not.
    if (startMinute > endMinute)
        return m >= startMinute || m < endMinute;
    return false;
}

int QuietHoursService::getEffectiveLimitKbps(bool enabled, int startMinute, int endMinute, QTime now,
                                             int normalLimitKbps, int quietLimitKbps)
{
    if (!enabled || !isQuietHour(startMinute, endMinute, now))
        return normalLimitKbps;
    // With no normal limit the quiet one stands alone, and if that is 0 too the result is
    // unlimited.
    if (normalLimitKbps < 1)
        return quietLimitKbps;
    if (quietLimitKbps <= 0)
        return normalLimitKbps;
    // Quiet hours can only tighten: 500 normal and 800 quiet give 500.
    return std::min(normalLimitKbps, quietLimitKbps);
}

std::optional<qint64> resolveSpeedLimitBytes(const SpeedLimitSettings& settings, QTime now)
{
    const int kbps = QuietHoursService::getEffectiveLimitKbps(settings.quietHoursEnabled, settings.quietHoursStart,
                                                              settings.quietHoursEnd, now,
                                                              settings.globalBandwidthLimit,
                                                              settings.quietHoursBandwidthKbps);
    if (kbps <= 0)
        return std::nullopt;
    // Widened before multiplying, since 3000000 * 1024 is more than a 32-bit int holds.
    return qint64(kbps) * 1024;
}

} // namespace korvel

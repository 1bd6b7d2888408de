#pragma once

#include <QTime>
#include <optional>

namespace korvel {

// The quiet-hours window: minutes after midnight, local time.
class QuietHoursService {
public:
    // start < end: start <= m < end; start > end crosses midnight; start == end never.
    static bool isQuietHour(int startMinute, int endMinute, QTime now);
    // The limit in force in KB/s; 0 or less means none.
    static int getEffectiveLimitKbps(bool enabled, int startMinute, int endMinute, QTime now, int normalLimitKbps,
                                     int quietLimitKbps);
};

struct SpeedLimitSettings {
    bool quietHoursEnabled = false;
    int quietHoursStart = 0;
    int quietHoursEnd = 0;
    int quietHoursBandwidthKbps = 0;
    int globalBandwidthLimit = 0;
};

// The effective download speed limit now in bytes per second, or none for unlimited.
std::optional<qint64> resolveSpeedLimitBytes(const SpeedLimitSettings& settings, QTime now);

} // namespace korvel

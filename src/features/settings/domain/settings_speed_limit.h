#pragma once

#include <QtGlobal>
#include <optional>

namespace korvel {

class Clock;
struct SettingsState;

// The effective download speed limit now, in bytes per second, from the
// settings and the local time; none for unlimited.
std::optional<qint64> resolveSpeedLimitBytesAt(const SettingsState& settings, const Clock& clock);

} // namespace korvel

#pragma once

#include "core/platform/clock.h"
#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace korvel {

// Whether floating capture runs; on unless the user switched it off.
struct CapturePreferences {
    bool enabled = true;

    CapturePreferences copyWith(bool newEnabled) const { return {newEnabled}; }
    Json toJson() const;
    // Anything but a JSON boolean under "enabled" reads as on.
    static CapturePreferences fromJson(const Json& json);
    QString toString() const;
    bool operator==(const CapturePreferences&) const = default;
};

// The snooze choices, stored by their names.
enum class SnoozeDuration { thirtyMinutes, oneHour, fourHours, oneDay, untilManuallyResumed };

QString snoozeDurationName(SnoozeDuration duration);
// The stored name read back; the older "untilEndOfDay" reads as one day.
std::optional<SnoozeDuration> snoozeDurationFromWire(const std::optional<QString>& text);
// When a snooze chosen at `start` ends; none for one held until resumed.
std::optional<Instant> resolveSnoozeEnd(SnoozeDuration duration, Instant start);

// The current snooze. A timed one ends by itself at `endsAt`: nothing
// rewrites the record then.
struct SnoozeState {
    std::optional<Instant> endsAt;
    std::optional<SnoozeDuration> duration;

    static const SnoozeState inactive;

    bool isActive(Instant now) const;
    bool isInactiveRecord() const { return !endsAt && !duration; }
    Json toJson() const;
    // Throws JsonFieldTypeError for a member of the wrong type and
    // std::out_of_range for an end no clock can hold; an unknown duration
    // gives the inactive state.
    static SnoozeState fromJson(const Json& json);
    QString toString() const;
    bool operator==(const SnoozeState&) const = default;
};

// Where the popup window was last placed, as the popup reports it.
struct WindowPosition {
    double x = 0;
    double y = 0;

    Json toJson() const;
    // None unless both coordinates are numbers.
    static std::optional<WindowPosition> fromJson(const Json& json);
    QString toString() const;
    bool operator==(const WindowPosition&) const = default;
};

} // namespace korvel

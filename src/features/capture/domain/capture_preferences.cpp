/*
 * Keeps the snooze choices in one table and converts the capture records to JSON and text and
 * back. The table supplies the names that are saved, the lookup that reads them, and the lengths
 * that resolveSnoozeEnd adds to a start time. The readers differ in strictness: the preferences
 * fall back to on and a window position becomes none, while a snooze can throw.
 */
#include "features/capture/domain/capture_preferences.h"

#include "core/utils/json_fields.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace korvel {

namespace {

// A row without a length is a snooze with no end of its own, which resolveSnoozeEnd passes on as
// none.
struct DurationRow {
    SnoozeDuration value;
    QLatin1StringView name;
    std::optional<std::chrono::seconds> length;
};

// The names go into saved JSON, so changing one makes records already written with it read as
// inactive.
constexpr std::array kDurations{
    DurationRow{SnoozeDuration::thirtyMinutes, QLatin1StringView("thirtyMinutes"), std::chrono::seconds(1'800)},
    DurationRow{SnoozeDuration::oneHour, QLatin1StringView("oneHour"), std::chrono::seconds(3'600)},
    DurationRow{SnoozeDuration::fourHours, QLatin1StringView("fourHours"), std::chrono::seconds(14'400)},
    DurationRow{SnoozeDuration::oneDay, QLatin1StringView("oneDay"), std::chrono::seconds(86'400)},
    DurationRow{SnoozeDuration::untilManuallyResumed, QLatin1StringView("untilManuallyResumed"), std::nullopt},
};

const DurationRow& rowOf(SnoozeDuration duration) {
    for (const DurationRow& row : kDurations) {
        if (row.value == duration)
            return row;
    }
    // Reached when an enumerator has no row, so a new choice needs one before it can be named or
    // resolved.
    throw std::logic_error("unknown snooze duration");
}

// The widest span a date can take in milliseconds either side of the epoch;
// beyond it no local time exists and the microsecond instant would overflow.
constexpr double kLargestEpochMilliseconds = 8.64e15;

// Seventeen significant digits identify any double exactly, at the price of long texts: 0.1 prints
// as 0.10000000000000001.
QString formatNumber(double value) { return QString::number(value, 'g', 17); }

} // namespace

Json CapturePreferences::toJson() const { return Json{{"enabled", enabled}}; }

CapturePreferences CapturePreferences::fromJson(const Json& json) {
    const Json* value = json.is_object() ? JsonFields::member(json, "enabled") : nullptr;
    return {value && value->is_boolean() ? value->get<bool>() : true};
}

QString CapturePreferences::toString() const {
    return QStringLiteral("CapturePreferences(enabled: ") + (enabled ? QStringLiteral("true") : QStringLiteral("false")) + u')';
}

QString snoozeDurationName(SnoozeDuration duration) { return rowOf(duration).name; }

std::optional<SnoozeDuration> snoozeDurationFromWire(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    // The old name is only read: such a record is written back as "oneDay".
    if (*text == u"untilEndOfDay")
        return SnoozeDuration::oneDay;
    for (const DurationRow& row : kDurations) {
        if (*text == row.name)
            return row.value;
    }
    return std::nullopt;
}

std::optional<Instant> resolveSnoozeEnd(SnoozeDuration duration, Instant start) {
    const auto length = rowOf(duration).length;
    if (!length)
        return std::nullopt;
    return start + *length;
}

const SnoozeState SnoozeState::inactive{};

bool SnoozeState::isActive(Instant now) const {
    if (!duration)
        return false;
    if (*duration == SnoozeDuration::untilManuallyResumed)
        return true;
    // The end itself is outside the snooze: one hour from 12:00 is active at 12:59:59 and over at
    // 13:00:00. A timed choice without an end counts as inactive.
    return endsAt && now < *endsAt;
}

Json SnoozeState::toJson() const {
    Json json = Json::object();
    if (endsAt) {
        // Anything below a millisecond is dropped towards the earlier time, so a state read back
        // can end slightly sooner and differ from the one saved.
        const auto ms = std::chrono::floor<std::chrono::milliseconds>(endsAt->time_since_epoch());
        json["endsAtMs"] = qint64(ms.count());
    }
    if (duration)
        json["duration"] = toStdString(snoozeDurationName(*duration));
    return json;
}

SnoozeState SnoozeState::fromJson(const Json& json) {
    JsonFields::requireObject(json, QStringLiteral("the snooze"));
    const std::optional<QString> name = JsonFields::optionalText(json, "duration");
    // Read before the duration is judged, so an end of the wrong type throws even when the
    // duration is unknown.
    const std::optional<double> endsAtMs = JsonFields::optionalNumber(json, "endsAtMs");
    const std::optional<SnoozeDuration> duration = snoozeDurationFromWire(name);
    if (!duration)
        return inactive;
    SnoozeState state;
    state.duration = duration;
    if (endsAtMs) {
        const double whole = std::trunc(*endsAtMs);
        // This must precede the cast, since converting NaN or a double outside the 64-bit range is
        // undefined. The bound itself passes: 8.64e15 milliseconds are 8.64e18 microseconds, still
        // below the limit of about 9.22e18.
        if (!std::isfinite(whole) || std::abs(whole) > kLargestEpochMilliseconds)
            throw std::out_of_range("the snooze ends beyond any date");
        state.endsAt = fromMillisecondsSinceEpoch(qint64(whole));
    }
    return state;
}

QString SnoozeState::toString() const {
    const QString end = endsAt ? toLocalDateTime(*endsAt).toString(Qt::ISODateWithMs) : QStringLiteral("null");
    const QString name =
        duration ? QStringLiteral("SnoozeDuration.") + snoozeDurationName(*duration) : QStringLiteral("null");
    return QStringLiteral("SnoozeState(endsAt: ") + end + QStringLiteral(", duration: ") + name + u')';
}

Json WindowPosition::toJson() const { return Json{{"x", x}, {"y", y}}; }

std::optional<WindowPosition> WindowPosition::fromJson(const Json& json) {
    const std::optional<double> x = JsonLenient::optionalNumber(json, "x");
    const std::optional<double> y = JsonLenient::optionalNumber(json, "y");
    if (!x || !y)
        return std::nullopt;
    return WindowPosition{*x, *y};
}

QString WindowPosition::toString() const {
    return QStringLiteral("WindowPosition(x: ") + formatNumber(x) + QStringLiteral(", y: ") + formatNumber(y) + u')';
}

} // namespace korvel

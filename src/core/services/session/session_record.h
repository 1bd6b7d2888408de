#pragma once

#include "core/platform/clock.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace korvel {

// What a run was doing at its last change.
enum class SessionActivity { idle, downloading, postProcessing, converting, playing };

QString toWire(SessionActivity activity);
// The activity with that wire text; idle for any other text.
SessionActivity sessionActivityFromWire(const QString& text);

// The on-disk record of one run of the main window.
struct SessionRecord {
    QString state;
    qint64 pid = 0;
    QString version;
    QString build;
    Instant startedAt;
    SessionActivity activity = SessionActivity::idle;
    std::optional<Instant> updatedAt;
    std::optional<QString> reason;
    std::optional<Instant> endedAt;
    std::optional<Instant> bootAt;

    bool isRunning() const { return state == QLatin1String("running"); }
    // Two records of the same run share the process id and the start.
    bool sameRunAs(const SessionRecord& other) const { return pid == other.pid && startedAt == other.startedAt; }

    nlohmann::ordered_json toJson() const;
    // None unless the value is an object with a parseable "started_at", a
    // text "state" and a numeric "pid". Throws when "activity" or "reason"
    // holds something other than text.
    static std::optional<SessionRecord> fromJson(const nlohmann::ordered_json& value);
};

} // namespace korvel

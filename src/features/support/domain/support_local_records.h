#pragma once

#include "core/platform/clock.h"

#include <QString>
#include <optional>

namespace korvel {

// What the support side remembers of one failed download.
struct FailureFacts {
    QString id;
    QString site;
    QString code;
    std::optional<QString> phase;
    Instant at{};
    std::optional<QString> engine;
    bool proxy = false;
    bool reported = false;

    bool operator==(const FailureFacts&) const = default;
};

// The user's request to be told when a site's error is fixed.
struct TellMeFlag {
    QString site;
    QString code;
    Instant at{};
    std::optional<QString> incidentId;
    std::optional<Instant> notifiedAt;
    std::optional<Instant> expiredAt;
    std::optional<Instant> failedHereAt;

    QString key() const { return site + QLatin1Char('|') + code; }
    bool operator==(const TellMeFlag&) const = default;
};

// The revision of an incident the user last saw.
struct IncidentSeen {
    QString id;
    qint64 rev = 0;
    QString cause;
    QString advice;
    bool signIn = false;
    Instant at{};

    bool operator==(const IncidentSeen&) const = default;
};

} // namespace korvel

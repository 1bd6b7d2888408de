#pragma once

#include "core/platform/clock.h"
#include "core/utils/json.h"
#include "core/utils/json_text_writer.h"

#include <QMap>
#include <QString>
#include <optional>

namespace korvel {

// What the support side remembers of one failed download or extraction.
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

    void write(JsonTextWriter& json) const;
    // None for a value that is no object or lacks its id or a readable time.
    static std::optional<FailureFacts> fromJson(const Json& json);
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

    struct Changes {
        std::optional<QString> incidentId;
        std::optional<Instant> notifiedAt;
        std::optional<Instant> expiredAt;
        std::optional<Instant> failedHereAt;
        // Forgets both the notice and a failed fix, whatever is given for them.
        bool clearNotified = false;
    };
    TellMeFlag copyWith(const Changes& changes) const;

    void write(JsonTextWriter& json) const;
    static std::optional<TellMeFlag> fromJson(const Json& json);
};

// What a line the application writes into the messages timeline says.
enum class LocalLineKind {
    askedToBeTold,
    engineUpdated,
    retryOutcome,
    stuckApology,
    fixFailedHere,
    flagExpired,
    correctionSeen,
    fixReady,
    pythonTooOld,
    crashSeen,
    downloadsInterrupted,
    crashFixOffered,
    crashFixHeld,
    crashAgain,
};
QString toString(LocalLineKind kind);
std::optional<LocalLineKind> localLineKindFromString(const QString& name);

// One line of the messages timeline kept on this device.
struct LocalLine {
    QString id;
    LocalLineKind kind = LocalLineKind::askedToBeTold;
    Instant at{};
    QMap<QString, QString> args;

    bool operator==(const LocalLine&) const = default;

    void write(JsonTextWriter& json) const;
    // None without a readable time or with a kind of no known name.
    static std::optional<LocalLine> fromJson(const Json& json);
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

    void write(JsonTextWriter& json) const;
    static std::optional<IncidentSeen> fromJson(const Json& json);
};

} // namespace korvel

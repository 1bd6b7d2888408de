#pragma once

#include "core/platform/clock.h"
#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// How an earlier run ended, as the launch evaluation judged it.
enum class SessionOutcome { replaced, crashed, endedBadly, normal };
QString toWire(SessionOutcome outcome);
std::optional<SessionOutcome> sessionOutcomeFromWire(const QString& text);

// Why a crash receipt stopped being followed.
enum class ReceiptFinal { held, again, wontFix, regressed, expired };
QString toString(ReceiptFinal reason);
std::optional<ReceiptFinal> receiptFinalFromString(const QString& text);

// The card offered after an earlier run crashed or ended badly.
struct SessionEndCard {
    Instant shownAt;
    std::optional<Instant> crashAt;
    bool again = false;
    QList<qint64> interruptedIds;
    bool dismissed = false;
    // The scrubbed crash report held for the user to send by choice.
    std::optional<Json> unsentReport;
    bool reportSent = false;
    std::optional<QString> lineId;

    // Not dismissed, younger than 24 h, and reporting a crash or interrupted work.
    bool visibleAt(Instant now) const;
    Json toJson() const;
    // None unless an object with a parsable "shown_at"; throws for an
    // "interrupted" that is no list or a "line" that is no text.
    static std::optional<SessionEndCard> fromJson(const Json& json);
};

// One crash the backend accepted, followed until a fix holds or it closes.
struct CrashReceipt {
    QString crashId;
    QString groupId;
    Instant at;
    QString version;
    QString build;
    QString state = QStringLiteral("open");
    QString fixedIn;
    std::optional<ReceiptFinal> finalReason;
    std::optional<Instant> finalAt;

    bool fixOut() const { return state == QLatin1String("fix_out") && !fixedIn.isEmpty(); }
    bool isOpen() const { return !finalReason; }
    Json toJson() const;
    static std::optional<CrashReceipt> fromJson(const Json& json);
};

// The judged outcome of one earlier run.
struct SessionHistoryEntry {
    QString version;
    QString build;
    Instant at;
    SessionOutcome outcome = SessionOutcome::normal;

    Json toJson() const;
    static std::optional<SessionHistoryEntry> fromJson(const Json& json);
};

// UTC ISO-8601 text of an instant, and its reading (none when unparsable).
QString isoUtc(Instant instant);
std::optional<Instant> parseIsoInstant(const Json& value);

} // namespace korvel

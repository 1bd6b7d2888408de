#pragma once

#include "core/utils/json.h"
#include "features/support/domain/support_local_records.h"

#include <QList>
#include <QMap>
#include <QSet>

namespace korvel {

// One line of the messages timeline kept on this device. `kind` is the
// line's stable name ("crashSeen", "fixReady", ...), which picks its text.
struct LocalLine {
    QString id;
    QString kind;
    Instant at{};
    QMap<QString, QString> args;

    bool operator==(const LocalLine&) const = default;
};

// What the support side keeps on this device between runs.
struct SupportLocalState {
    QList<LocalLine> lines;
    QMap<QString, FailureFacts> facts;
    // One flag per site and error code, in the order they were first set.
    QList<TellMeFlag> flags;
    QMap<QString, IncidentSeen> seen;
    QSet<QString> mineDifferent;
    bool hasConversation = false;

    bool operator==(const SupportLocalState&) const = default;

    std::optional<TellMeFlag> flag(const QString& key) const;
    std::optional<FailureFacts> failureFacts(const QString& failureId) const;
    bool hasLine(const QString& id) const;

    // Keeps the newest lines and failure facts so the stored text stays small.
    void cap();
    static constexpr qsizetype maxLines = 200;
    static constexpr qsizetype maxFacts = 200;

    Json toJson() const;
    // Whatever part is unreadable is left out; never throws.
    static SupportLocalState fromJson(const Json& json);
};

} // namespace korvel

#pragma once

#include "features/support/domain/support_local_records.h"

#include <QList>
#include <QStringList>

namespace korvel {

// What the support side keeps on this device between runs, stored as one
// value under "messages.local.v1". The keyed lists keep their first
// insertion order; a record with a known key replaces the old one in place.
struct SupportLocalState {
    QList<FailureFacts> facts;      // keyed by id
    QList<TellMeFlag> flags;        // keyed by site and code
    QList<LocalLine> lines;         // oldest first once capped
    QList<IncidentSeen> seen;       // keyed by incident id
    QStringList mineDifferent;      // failure ids, in the order they were marked
    bool hasConversation = false;

    bool operator==(const SupportLocalState&) const = default;

    std::optional<FailureFacts> failureFacts(const QString& failureId) const;
    std::optional<TellMeFlag> flag(const QString& key) const;
    std::optional<IncidentSeen> seenIncident(const QString& incidentId) const;
    bool hasLine(const QString& id) const;

    // Each stores its record under its key, in place of one with that key.
    void putFailure(FailureFacts failure);
    void putFlag(TellMeFlag tellMe);
    void putSeen(IncidentSeen incident);
    void removeFlag(const QString& key);
    // A mark already there keeps its place.
    void markDifferent(const QString& failureId);

    // Within the limits below: the newest lines oldest first; past their
    // bound, the newest facts, flags and seen incidents newest first; the
    // last marked failure ids.
    SupportLocalState capped() const;
    static constexpr qsizetype maxLines = 200;
    static constexpr qsizetype maxFacts = 300;
    static constexpr qsizetype maxFlags = 100;
    static constexpr qsizetype maxSeen = 100;
    static constexpr qsizetype maxMineDifferent = 300;

    // The stored text, written as it goes.
    QString toJsonText() const;
    // Anything but an object is the empty state; a record without its time
    // (or its id, or a known kind) is left out. A member of the wrong JSON
    // type anywhere throws JsonFieldTypeError: the value is unreadable.
    static SupportLocalState fromJson(const Json& json);
};

} // namespace korvel

/*
 * Writes down that an incident revision was seen: a timeline line per correction, then the seen
 * mark. `record` claims an id-and-revision key in a set it shares with the running coroutine, lets
 * `writeSeen` do the writes, and gives the key back on success and failure alike before passing an
 * error on.
 */
#include "features/incidents/data/incident_seen_recorder.h"

#include "core/errors/result.h"

#include "features/support/domain/incident_rules.h"
#include "features/support/data/support_local_notifier.h"

namespace korvel {

namespace {

// The corrections shown and the incident marked seen at its revision.
QCoro::Task<> writeSeen(std::shared_ptr<SupportLocalNotifier> local, IncidentDto incident, Instant now,
                        IncidentSeenRecorder::OldText oldText)
{
    const std::optional<IncidentSeen> seen = local->state().seenIncident(incident.id);
    QList<QString> oldTexts;
    for (const IncidentCorrectionDto& correction : correctionsToShow(incident, seen))
        oldTexts.append(oldText(incident, correction));
    for (const QString& old : oldTexts) {
        auto adding = local->addLine(LocalLineKind::correctionSeen, {{QStringLiteral("old"), old}});
        co_await std::move(adding);
    }
    // Comes after the lines, so a line that fails leaves the revision unmarked. With revision 2
    // seen and 3 shown, the mark is rewritten but keeps its earlier time; the same revision again
    // writes no mark.
    if (!seen || seen->rev != incident.rev) {
        auto marking = local->markSeen(IncidentSeen{incident.id, incident.rev, incident.cause, incident.advice,
                                                    incident.signInUnlikely, seen ? seen->at : now});
        co_await std::move(marking);
    }
}

} // namespace

IncidentSeenRecorder::IncidentSeenRecorder(std::shared_ptr<SupportLocalNotifier> local,
                                           std::shared_ptr<const Clock> clock, OldText oldText)
    : m_local(std::move(local))
    , m_clock(std::move(clock))
    , m_oldText(std::move(oldText))
{
}

QCoro::Task<> IncidentSeenRecorder::record(IncidentDto incident)
{
    // Everything the recording touches is held here: the note that asked may
    // go before the writes are done.
    const auto recording = m_recording;
    const auto local = m_local;
    const QString key = incident.id + QLatin1Char(':') + QString::number(incident.rev);
    // A second call for the same revision returns at once, without waiting for the first.
    if (recording->contains(key))
        co_return;
    recording->insert(key);
    // Members are read here for the last time, before anything suspends.
    auto writing = writeSeen(local, std::move(incident), m_clock->now(), m_oldText);
    const Caught<void> written = co_await caught(std::move(writing));
    recording->remove(key);
    if (written.isFailure())
        std::rethrow_exception(written.exceptionOrNull());
}

} // namespace korvel

#include "features/incidents/data/incident_seen_recorder.h"

#include "features/support/domain/incident_rules.h"
#include "features/support/data/support_local_notifier.h"

namespace korvel {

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
    if (recording->contains(key))
        co_return;
    recording->insert(key);
    std::exception_ptr failure;
    try {
        const auto stored = local->state().seen.constFind(incident.id);
        const std::optional<IncidentSeen> seen =
            stored == local->state().seen.cend() ? std::nullopt : std::optional(*stored);
        const Instant now = m_clock->now();
        QList<QString> oldTexts;
        for (const IncidentCorrectionDto& correction : correctionsToShow(incident, seen))
            oldTexts.append(m_oldText(incident, correction));
        for (const QString& old : oldTexts) {
            auto adding = local->addLine(QStringLiteral("correctionSeen"), {}, std::nullopt, {{QStringLiteral("old"), old}});
            co_await std::move(adding);
        }
        if (!seen || seen->rev != incident.rev) {
            auto marking = local->markSeen(IncidentSeen{incident.id, incident.rev, incident.cause, incident.advice,
                                                        incident.signInUnlikely, seen ? seen->at : now});
            co_await std::move(marking);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    recording->remove(key);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace korvel

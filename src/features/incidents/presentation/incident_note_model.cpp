/*
 * Turns one incident into the texts and ladder steps of the note under a failure. setIncident
 * replaces the incident and signals the change; the getters then build their texts on demand from
 * it, the local store's seen record and the clock. Changes of the store or the language raise the
 * same signal, since the texts depend on them too. recordSeen hands the current incident to the
 * seen log, and a stored record in turn affects which corrections appear.
 */
#include "features/incidents/presentation/incident_note_model.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/bidi.h"
#include "core/utils/async/detach.h"
#include "features/incidents/domain/incident_screen_ports.h"
#include "features/incidents/presentation/incident_texts.h"
#include "features/support/domain/incident_rules.h"
#include "features/support/domain/support_local_store.h"

namespace korvel {

namespace {

QString noteText(const QString& key, const AppLocalizations::NamedArgs& args = {})
{
    return AppLocalizations::tr(key, {}, args);
}

IncidentLadderStep step(const QString& state, const QString& mark)
{
    return IncidentLadderStep{incidentStateText(state), mark};
}

} // namespace

IncidentNoteModel::IncidentNoteModel(std::shared_ptr<SupportLocalStore> local,
                                     std::shared_ptr<IncidentSeenLog> recorder,
                                     std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent)
    , m_local(std::move(local))
    , m_recorder(std::move(recorder))
    , m_clock(std::move(clock))
{
    // A newly stored seen record retires the corrections it answers.
    connect(m_local.get(), &StateNotifierBase::stateChanged, this, &IncidentNoteModel::changed);
    AppLocalizations::followLanguage(this, [this] { Q_EMIT changed(); });
}

// Both values are stored before the one signal goes out, so bindings that read again never combine
// the new incident with the old sign-in flag.
void IncidentNoteModel::setIncident(IncidentDto incident, bool signInSuppressed)
{
    m_incident = std::move(incident);
    m_signInSuppressed = signInSuppressed;
    Q_EMIT changed();
}

QString IncidentNoteModel::label() const
{
    return noteText(QStringLiteral("incidents.noteLabel"), {{QStringLiteral("appName"), AppLocalizations::appName()}});
}

QStringList IncidentNoteModel::corrections() const
{
    // Looked up at each read instead of being kept, so a record stored a moment ago already
    // counts.
    const std::optional<IncidentSeen> seen = m_local->state().seenIncident(m_incident.id);
    QStringList lines;
    for (const IncidentCorrectionDto& correction : correctionsToShow(m_incident, seen))
        lines << noteText(QStringLiteral("incidents.correction"),
                      {{QStringLiteral("old"), correctionOldText(m_incident, correction)}});
    return lines;
}

QString IncidentNoteModel::cause() const
{
    return incidentCauseText(m_incident.cause, m_incident.site);
}

QString IncidentNoteModel::advice() const
{
    return incidentAdviceText(m_incident.advice);
}

QString IncidentNoteModel::signInUnlikely() const
{
    return m_signInSuppressed ? noteText(QStringLiteral("incidents.signInUnlikely")) : QString();
}

QList<IncidentLadderStep> IncidentNoteModel::ladder() const
{
    // This state lies outside the normal progression, so it replaces the ladder instead of being a
    // step on it.
    if (m_incident.state == QLatin1String("cant_fix"))
        return {step(m_incident.state, QStringLiteral("only"))};
    const QStringList steps{QStringLiteral("investigating"), QStringLiteral("testing"), QStringLiteral("rolling_out"),
                            QStringLiteral("fixed")};
    // Gives -1 for a state not on the ladder, and then every step comes out "open". For "testing"
    // it gives 1: "investigating" is done, "testing" is current, and "rolling_out" and "fixed" are
    // open.
    const qsizetype current = steps.indexOf(m_incident.state);
    QList<IncidentLadderStep> ladder;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const bool done = current >= 0 && i < current;
        ladder << step(steps[i], done ? QStringLiteral("done") : i == current ? QStringLiteral("current")
                                                                               : QStringLiteral("open"));
    }
    return ladder;
}

QString IncidentNoteModel::band() const
{
    // A band of zero or less yields an empty text, so the note never states a count of nobody.
    if (m_incident.band <= 0)
        return {};
    // The isolate keeps the number's own direction intact inside a right-to-left sentence.
    return noteText(QStringLiteral("incidents.band"), {{QStringLiteral("count"), ltrIsolate(QString::number(m_incident.band))}});
}

QString IncidentNoteModel::update() const
{
    // localTime takes ISO text, hence the detour through a string. An invalid date becomes an
    // empty string there and ends as an empty time in the sentence.
    const QString time = localTime(m_incident.lastUpdateAt.toString(Qt::ISODateWithMs));
    const bool quiet = noNewsSince(m_incident, m_clock->now());
    return noteText(quiet ? QStringLiteral("incidents.noNews") : QStringLiteral("incidents.lastUpdate"),
                {{QStringLiteral("time"), time}});
}

QString IncidentNoteModel::revision() const
{
    // The id is part of the value because two incidents can carry the same revision number: "a:3"
    // and "b:3" must differ for a binding to notice the switch.
    return m_incident.id + QLatin1Char(':') + QString::number(m_incident.rev);
}

void IncidentNoteModel::recordSeen()
{
    // record takes the incident by value, so a setIncident that comes while the task is running
    // does not alter what it records.
    detach(m_recorder->record(m_incident), this);
}

} // namespace korvel

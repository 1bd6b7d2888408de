/*
 * Runs the block under one failed download by deriving what it shows from shared state. Changes in
 * the local store, the failed rows, the feed, the two switches or the language lead to
 * recompute(), which picks the incident again, updates the note and emits one signal for the
 * properties that can change. The card lines and the tell-me state are not cached but worked out
 * at each read. User actions go out to the store, the watcher or the panel, and their results come
 * back through the same signals.
 */
#include "features/incidents/presentation/support_failure_section_model.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "features/incidents/domain/failure_rows.h"
#include "features/incidents/domain/incident_feed.h"
#include "features/incidents/domain/incident_screen_ports.h"
#include "features/incidents/presentation/incident_actions.h"
#include "features/incidents/presentation/incident_note_model.h"
#include "features/incidents/presentation/incident_texts.h"
#include "features/support/domain/support_local_store.h"

namespace korvel {

namespace {

QString sectionText(const QString& key)
{
    // The app name is passed for every key, so a text may use the placeholder or leave it out.
    return AppLocalizations::tr(key, {}, {{QStringLiteral("appName"), AppLocalizations::appName()}});
}

QString cardLineIcon(CardLineKind kind)
{
    switch (kind) {
    case CardLineKind::reported:
        return QStringLiteral("check_circle");
    case CardLineKind::proxyInUse:
        return QStringLiteral("vpn_lock");
    // Kinds without an icon of their own share this mark, so a new kind still gets a valid icon.
    default:
        return QStringLiteral("fiber_manual_record");
    }
}

// The request is stored before the timeline says it was made.
QCoro::Task<> storeRequest(std::shared_ptr<SupportLocalStore> local, TellMeFlag flag)
{
    // The site is copied first because the flag is moved away on the next line and the timeline
    // entry still needs it.
    const QString site = flag.site;
    auto storing = local->setFlag(std::move(flag));
    // When storing throws, the coroutine ends here and no timeline line is added.
    co_await std::move(storing);
    auto adding = local->addLine(LocalLineKind::askedToBeTold, {{QStringLiteral("site"), site}});
    co_await std::move(adding);
}

} // namespace

// The note takes its sources from `m_sources` and not from the parameter, which has been moved
// from by then. This relies on `m_sources` being declared before `m_note`, since members are
// initialised in declaration order.
SupportFailureSectionModel::SupportFailureSectionModel(Sources sources, FailedRow row, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_row(std::move(row))
    , m_note(new IncidentNoteModel(m_sources.local, m_sources.recorder, m_sources.clock, this))
{
    // The sources have different types and signals, hence the generic lambda. With `this` as the
    // receiver, Qt drops the connections when the model is destroyed.
    const auto follow = [this](const auto* source, auto signal) {
        connect(source, signal, this, &SupportFailureSectionModel::recompute);
    };
    follow(m_sources.local.get(), &StateNotifierBase::stateChanged);
    follow(m_sources.rows.get(), &FailureRows::changed);
    follow(m_sources.feed.get(), &StateNotifierBase::stateChanged);
    follow(m_sources.messagesEnabled.get(), &StateNotifierBase::stateChanged);
    follow(m_sources.signInSuppressed.get(), &StateNotifierBase::stateChanged);
    AppLocalizations::followLanguage(this, [this] { recompute(); });
    // The signals only report later changes, so the first state has to be computed here.
    recompute();
}

bool SupportFailureSectionModel::isShown() const
{
    return m_sources.messagesEnabled->state();
}

std::optional<FailureFacts> SupportFailureSectionModel::facts() const
{
    return m_sources.local->state().failureFacts(m_row.id);
}

std::optional<TellMeFlag> SupportFailureSectionModel::flag() const
{
    // The key is the site and the error code joined by a bar, so site "youtube" with code
    // "network" looks up "youtube|network". A request therefore covers all failures of that pair,
    // not this download alone.
    return m_sources.local->state().flag(m_row.site + QLatin1Char('|') + m_row.code);
}

void SupportFailureSectionModel::recompute()
{
    const std::optional<FailureFacts> known = facts();
    const bool mineDifferent = m_sources.local->state().mineDifferent.contains(m_row.id);
    // Without stored facts the proxy argument is false, because `known &&` stops before the
    // optional is read.
    m_incident = incidentForRow(m_row, m_sources.feed->state(), known, mineDifferent, known && known->proxy);
    // When no incident matches, the note keeps its previous content, so views must check
    // hasIncident() before showing it.
    if (m_incident)
        m_note->setIncident(*m_incident, m_sources.signInSuppressed->state());
    Q_EMIT changed();
}

QString SupportFailureSectionModel::cardTitle() const
{
    return sectionText(QStringLiteral("incidents.cardTitle"));
}

QList<SupportCardLine> SupportFailureSectionModel::cardLines() const
{
    QList<FailedRow> rows = m_sources.rows->failedOf(m_row.site, m_row.code);
    // The list can be empty, for instance when the failed row has left it while the section is
    // still open. The card then describes the row the section was built for.
    if (rows.isEmpty())
        rows = {m_row};
    // Indexed by failure id for the lookup by row; if an id occurs twice, the later entry replaces
    // the earlier one.
    QHash<QString, FailureFacts> allFacts;
    for (const FailureFacts& facts : m_sources.local->state().facts)
        allFacts.insert(facts.id, facts);
    QList<SupportCardLine> lines;
    for (const CardLine& line :
         deviceCardLines(m_sources.appVersion, allFacts, m_sources.rows->finished(), rows, m_sources.os))
        lines << SupportCardLine{cardLineText(line), cardLineIcon(line.kind)};
    return lines;
}

SupportFailureSectionModel::TellMe SupportFailureSectionModel::tellMe() const
{
    const std::optional<TellMeFlag> stored = flag();
    if (!stored)
        return TellMe::Ask;
    // A failure recorded on this device comes before the status check, so it is shown even if the
    // incident says a fix is ready.
    if (stored->failedHereAt)
        return TellMe::FailedHere;
    // The status is derived from the present time and the current incident at each call and is not
    // stored with the request.
    switch (flagStatus(*stored, m_incident, m_sources.clock->now())) {
    case FlagStatus::fixReady:
        return TellMe::TryAgain;
    case FlagStatus::expired:
        return TellMe::Expired;
    case FlagStatus::live:
        break;
    }
    return TellMe::Waiting;
}

QString SupportFailureSectionModel::tellMeText() const
{
    switch (tellMe()) {
    case TellMe::Ask:
        return sectionText(QStringLiteral("incidents.tellMe"));
    case TellMe::FailedHere:
        return sectionText(QStringLiteral("incidents.fixFailedHere"));
    case TellMe::TryAgain:
        return sectionText(QStringLiteral("incidents.fixTryAgain"));
    case TellMe::Expired:
        return sectionText(QStringLiteral("incidents.flagExpired"));
    case TellMe::Waiting:
        break;
    }
    return sectionText(QStringLiteral("incidents.tellMeSet"));
}

void SupportFailureSectionModel::firstShown()
{
    // The task is not awaited, so the view is not held up; new feed content arrives through the
    // state signal followed in the constructor.
    detach(m_sources.feed->refresh(), m_sources.feed.get());
}

void SupportFailureSectionModel::askToBeTold()
{
    TellMeFlag request;
    request.site = m_row.site;
    request.code = m_row.code;
    request.at = m_sources.clock->now();
    // Nothing is updated here directly. The control leaves the Ask state once the store holds the
    // flag and reports its change.
    detach(storeRequest(m_sources.local, std::move(request)), m_sources.local.get());
}

void SupportFailureSectionModel::tryAgain()
{
    detach(m_sources.watcher->tryAgain(m_row.site, m_row.code), this);
}

void SupportFailureSectionModel::talkToPerson()
{
    openTalkToPerson(*m_sources.rows, *m_sources.panel, m_row, facts());
}

} // namespace korvel

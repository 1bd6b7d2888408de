/*
 * Works out at launch how earlier sessions ended, and turns a proven native crash into a card, a
 * timeline line and, with consent, a report. Sessions that ended badly without proof wait for
 * timed rescans, the last of which settles them. State changes go through set, which caps,
 * announces and saves a modified copy of m_state. Coroutines check a Lifetime after an await
 * before touching members, because the controller may be disposed meanwhile. Reports are delivered
 * once onBackendWired has run, and accepted ones come back through onNativeReportAccepted.
 */
#include "core/services/diagnostics/crash_signals_controller.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/services/backend/telemetry_consent.h"
#include "core/services/diagnostics/crash_outbox.h"
#include "core/services/diagnostics/crash_signal_lines.h"
#include "core/services/session/session_marker.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <algorithm>

namespace korvel {

namespace {

qint64 wholeSeconds(Instant from, Instant to)
{
    return std::chrono::duration_cast<std::chrono::seconds>(to - from).count();
}

// Compares boot times with a tolerance: 90 s apart counts as the same boot and gives "no", 121 s
// gives "yes".
QString restartBetween(const std::optional<Instant>& a, const std::optional<Instant>& b)
{
    if (!a || !b)
        return QStringLiteral("unknown");
    return std::chrono::abs(*a - *b) <= std::chrono::seconds(120) ? QStringLiteral("no") : QStringLiteral("yes");
}

qint64 micros(Instant instant)
{
    return instant.time_since_epoch().count();
}

} // namespace

// The store and policy are required and used at once, while outbox, timers and lines may be
// absent. m_state loads through m_inputs, so m_inputs has to be initialized first.
CrashSignalsController::CrashSignalsController(CrashSignalsInputs inputs, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_state(m_inputs.store->load())
{
    // Remembered so that onConsentChanged can tell a withdrawal from other changes.
    m_crashReportsEnabled = m_inputs.policy->crashReportsEnabled();
    const Lifetime life(this);
    m_consentListener = m_inputs.policy->addListener([this, life] {
        if (life)
            onConsentChanged();
    });
    if (m_inputs.outbox) {
        connect(m_inputs.outbox.data(), &CrashOutbox::delivered, this,
                [this](const CrashSubmission& submission, const CrashResponse& response) {
                    // The outbox announces other kinds of reports too; only native crashes get a
                    // receipt here.
                    if (submission.kind == QLatin1String(kNativeCrashKind))
                        detach(onNativeReportAccepted(submission, response), this);
                });
    }
}

CrashSignalsController::~CrashSignalsController()
{
    dispose();
}

// Can be called more than once, and the destructor calls it as well. Ending m_disposal first turns
// later set calls into no-ops while listener and timers are taken down.
void CrashSignalsController::dispose()
{
    if (m_disposal.ended())
        return;
    m_disposal.end();
    m_inputs.policy->removeListener(m_consentListener);
    m_rescanTimers.clear();
    m_statusTimer.reset();
    if (m_inputs.outbox)
        disconnect(m_inputs.outbox.data(), nullptr, this, nullptr);
}

// Listeners are told after m_state is assigned, so they read the new state, and before the save,
// which runs detached. Callers copy m_state, change the copy and pass it in.
void CrashSignalsController::set(CrashSignalsState state)
{
    if (m_disposal.ended())
        return;
    m_state = state.capped();
    Q_EMIT stateChanged();
    detach(m_inputs.store->save(m_state), this);
}

// Acts only on the step from enabled to disabled: status checks stop, queued reports are dropped
// and receipts cleared. Granting consent only updates the remembered flag.
void CrashSignalsController::onConsentChanged()
{
    const bool enabled = m_inputs.policy->crashReportsEnabled();
    const bool withdrawn = m_crashReportsEnabled && !enabled;
    m_crashReportsEnabled = enabled;
    if (!withdrawn)
        return;
    m_statusTimer.reset();
    if (m_inputs.outbox)
        m_inputs.outbox->clear();
    clearReceipts();
}

// Settles each earlier session in start order; latest is the last one settled.
QCoro::Task<> CrashSignalsController::classifySessions(std::shared_ptr<CrashProofFinder> finder,
                                                       SessionMarker* marker, QList<SessionRecord> previous,
                                                       std::optional<SessionOutcome>& latest)
{
    // The latest parameter refers to a local of evaluateLaunch, which stays suspended until this
    // coroutine ends. It is written per session, so it holds the last settled outcome even if a
    // later step throws.
    const Lifetime life(this);
    // Written only once per version, because heldProgress measures the week from this first date.
    if (!m_state.firstSeen.contains(m_inputs.runningVersion)) {
        CrashSignalsState next = m_state;
        next.firstSeen.insert(m_inputs.runningVersion, now());
        set(next);
    }
    m_finder = finder;
    m_marker = marker;
    // The loop reads a session's end and successor version from the next element, so start order
    // is required.
    std::stable_sort(previous.begin(), previous.end(),
                     [](const SessionRecord& a, const SessionRecord& b) { return a.startedAt < b.startedAt; });
    const std::optional<SessionRecord> current = marker ? marker->current() : std::nullopt;
    for (qsizetype i = 0; i < previous.size(); ++i) {
        const SessionRecord& session = previous[i];
        const bool last = i + 1 == previous.size();
        // For sessions started at 10:00 and 12:00 and a current one at 15:00, the first is
        // searched up to 12:00 and the second up to 15:00.
        const Instant end = !last ? previous[i + 1].startedAt : current ? current->startedAt : now();
        std::optional<NativeCrashProof> proof;
        if (session.isRunning() && finder) {
            // A search that throws counts as no proof, so one failure does not stop the remaining
            // sessions from being settled.
            try {
                auto finding = finder->find({session.pid, session.startedAt, end});
                proof = co_await std::move(finding);
            } catch (...) {
                appLogger().debug(QStringLiteral("Crash report search failed: ")
                                  + errorText(std::current_exception()));
            }
            if (!life)
                co_return;
        }
        const QString nextVersion = last ? m_inputs.runningVersion : previous[i + 1].version;
        const QString nextBuild = last ? m_inputs.runningBuild : previous[i + 1].build;
        SessionOutcome outcome = SessionOutcome::normal;
        // A change of version or build is decided first: a 2.3.0 session followed by 2.4.0 is
        // replaced, even when its record still says running.
        if (session.version != nextVersion || session.build != nextBuild)
            outcome = SessionOutcome::replaced;
        else if (session.isRunning())
            outcome = proof ? SessionOutcome::crashed : SessionOutcome::endedBadly;
        latest = outcome;
        recordHistory(session, outcome);
        std::optional<CrashSubmission> submission;
        if (outcome == SessionOutcome::crashed) {
            submission = onCrashed(session, *proof);
        } else if (outcome == SessionOutcome::endedBadly) {
            // Left unacknowledged on purpose of the rescans: history says endedBadly for now, and
            // rescanOnce either upgrades it to crashed or settles it.
            m_awaiting.push_back({session, end});
            continue;
        }
        // Comes after onCrashed has stored the card and queued the report, so the session is not
        // ticked off before its crash is recorded.
        acknowledge(session);
        if (submission)
            deliverNative(*submission);
        if (m_disposal.ended())
            break;
    }
}

// Runs the launch steps in order: classify, publish the outcome, tidy the card, replay waiting
// recovery failures, then schedule rescans and judge fixes.
QCoro::Task<> CrashSignalsController::evaluateLaunch(std::shared_ptr<CrashProofFinder> finder, SessionMarker* marker,
                                                     QList<SessionRecord> previous)
{
    const Lifetime life(this);
    std::optional<SessionOutcome> latest;
    auto classifying = classifySessions(std::move(finder), marker, std::move(previous), latest);
    // A failure is held back so that completeLaunch still publishes the last known outcome;
    // dataOrThrow then rethrows it and skips the remaining steps.
    const Caught<void> classified = co_await caught(std::move(classifying));
    if (!life)
        co_return;
    completeLaunch(latest);
    classified.dataOrThrow();
    if (m_disposal.ended())
        co_return;
    // After a clean last session, interrupted downloads listed on an older card no longer apply.
    // With no earlier session, latest is empty and the card is left alone.
    const bool clean = latest == SessionOutcome::normal || latest == SessionOutcome::replaced;
    if (clean && m_state.card && !m_state.card->interruptedIds.isEmpty()) {
        CrashSignalsState next = m_state;
        next.card->interruptedIds.clear();
        set(next);
    }
    // The member is emptied before the call, because onRecoveryFailedRows stores the ids there
    // again when no outcome is known.
    if (auto pending = std::exchange(m_pendingRecoveryFailures, std::nullopt))
        onRecoveryFailedRows(*pending);
    scheduleRescans();
    evaluateFixes();
}

// The first known outcome stays; an empty one leaves the field open for a later call.
void CrashSignalsController::completeLaunch(std::optional<SessionOutcome> outcome)
{
    if (!m_launchOutcome)
        m_launchOutcome = outcome;
}

// An entry is identified by start time and version. A rescan that finds proof thus overwrites
// endedBadly with crashed instead of adding a second session, and an unchanged outcome causes no
// save.
void CrashSignalsController::recordHistory(const SessionRecord& session, SessionOutcome outcome)
{
    CrashSignalsState next = m_state;
    const SessionHistoryEntry entry{session.version, session.build, session.startedAt, outcome};
    const auto found = std::find_if(next.sessions.begin(), next.sessions.end(), [&](const SessionHistoryEntry& e) {
        return e.at == session.startedAt && e.version == session.version;
    });
    if (found == next.sessions.end())
        next.sessions.append(entry);
    else if (found->outcome == outcome)
        return;
    else
        *found = entry;
    set(next);
}

void CrashSignalsController::acknowledge(const SessionRecord& session)
{
    if (m_marker)
        m_marker->acknowledge({session});
}

// A card shown less than 24 hours ago is extended rather than replaced, even if it was dismissed;
// onCrashed deals with dismissal itself.
std::optional<SessionEndCard> CrashSignalsController::cardForUpdate() const
{
    if (m_state.card && now() - m_state.card->shownAt < std::chrono::hours(24))
        return m_state.card;
    return std::nullopt;
}

// Records the crash locally whatever the consent, but returns a submission only with consent.
// Callers pass that result to deliverNative after acknowledging the session.
std::optional<CrashSubmission> CrashSignalsController::onCrashed(const SessionRecord& session,
                                                                 const NativeCrashProof& proof)
{
    CrashSubmission submission;
    // Built from pid and start time, so the same session always gets the same id and a reused pid
    // does not clash.
    submission.localId =
        QStringLiteral("native-") + QString::number(session.pid) + QLatin1Char('-') + QString::number(micros(session.startedAt));
    submission.kind = QString::fromLatin1(kNativeCrashKind);
    submission.stackTrace = proof.stackTrace();
    submission.nativeSignature = proof.nativeSignature();
    submission.errorMessage = proof.summary;
    submission.severity = QStringLiteral("critical");
    submission.appVersion = session.version;
    submission.build = session.build;
    submission.crashedAt = proof.at;
    Json metadata{{"activity", toStdString(toWire(session.activity))},
                  {"uptime_s", wholeSeconds(session.startedAt, proof.at)},
                  {"crash_proof", toStdString(proof.source)},
                  {"prev_version", toStdString(session.version)},
                  {"prev_build", toStdString(session.build)}};
    // Extra values from the proof are written last and replace entries of the same name.
    for (const auto& [key, value] : proof.extra.items())
        metadata[key] = value;
    submission.metadata = QString::fromStdString(metadata.dump());

    const bool consent = m_inputs.policy->crashReportsEnabled();
    const QString lineId = QStringLiteral("sig-crash-") + submission.localId;
    // A card dismissed within the last 24 hours is not brought back by another crash. The timeline
    // line and the report still go ahead.
    const bool blocked =
        m_state.card && m_state.card->dismissed && now() - m_state.card->shownAt < std::chrono::hours(24);
    if (!blocked) {
        std::optional<SessionEndCard> card = cardForUpdate();
        bool again = false;
        // A card for a 10:00 crash keeps its flag when that crash is found again, and gets true
        // for one at 11:00. A card that held only interrupted downloads has no crashAt, so its
        // first crash stays false.
        if (card && card->crashAt)
            again = *card->crashAt == proof.at ? card->again : true;
        if (!card) {
            card = SessionEndCard{};
            card->shownAt = now();
        }
        card->crashAt = proof.at;
        card->again = again;
        card->lineId = lineId;
        card->reportSent = false;
        // Without consent the scrubbed report is kept on the card, where sendReportByUserChoice
        // can pick it up; with consent the outbox carries it instead.
        card->unsentReport = consent ? std::nullopt : std::optional<Json>(submission.scrubbed().toJson());
        CrashSignalsState next = m_state;
        next.card = card;
        set(next);
    }
    if (m_inputs.lines && !m_inputs.lines->argsOf(lineId)) {
        m_inputs.lines->add(QStringLiteral("crashSeen"), lineId, proof.at,
                            {{QStringLiteral("at"), isoUtc(proof.at)}, {QStringLiteral("local"), submission.localId}});
    }
    if (!consent)
        return std::nullopt;
    if (m_inputs.outbox)
        m_inputs.outbox->enqueue(submission);
    return submission;
}

// Does nothing until the backend is wired; onBackendWired then drains the outbox. Later reports go
// through a configured outbox, or directly when there is none.
void CrashSignalsController::deliverNative(const CrashSubmission& submission)
{
    if (!m_backendWired)
        return;
    auto submit = m_inputs.submit;
    if (m_inputs.outbox && m_inputs.outbox->isConfigured()) {
        detach(m_inputs.outbox->drainWith([submit](CrashSubmission s) { return submit(std::move(s), false); }), this);
        return;
    }
    detach(sendNativeDirect(std::move(submit), submission), this);
}

// This path bypasses the outbox and its delivered signal, so it has to call onNativeReportAccepted
// itself.
QCoro::Task<> CrashSignalsController::sendNativeDirect(decltype(CrashSignalsInputs::submit) submit,
                                                       CrashSubmission submission)
{
    const Lifetime life(this);
    auto sending = submit(submission, false);
    const Result<CrashResponse> result = co_await std::move(sending);
    if (life && result.isSuccess()) {
        auto accepting = onNativeReportAccepted(submission, *result.dataOrNull());
        co_await std::move(accepting);
    }
}

// Starts one timer per delay, all counted from now. Only the last is final, which lets earlier
// scans leave a session waiting.
void CrashSignalsController::scheduleRescans()
{
    m_rescanTimers.clear();
    if (m_awaiting.empty() || !m_inputs.timers)
        return;
    const Lifetime life(this);
    for (size_t i = 0; i < rescanDelays.size(); ++i) {
        const bool final = i + 1 == rescanDelays.size();
        m_rescanTimers.push_back(m_inputs.timers->singleShot(rescanDelays[i], [this, life, final] {
            if (life)
                requestRescan(final);
        }));
    }
}

// Timers may fire while a scan is still searching, so requests are queued and a single runRescans
// works through them in order.
void CrashSignalsController::requestRescan(bool final)
{
    m_rescanQueue.push_back(final);
    if (!m_rescanning)
        detach(runRescans(), this);
}

QCoro::Task<> CrashSignalsController::runRescans()
{
    const Lifetime life(this);
    m_rescanning = true;
    while (!m_rescanQueue.empty()) {
        const bool final = m_rescanQueue.front();
        m_rescanQueue.pop_front();
        auto scanning = rescanOnce(final);
        co_await std::move(scanning);
        // Returns without resetting m_rescanning, because members must not be touched once the
        // controller is gone.
        if (!life)
            co_return;
    }
    m_rescanning = false;
}

QCoro::Task<> CrashSignalsController::rescanOnce(bool final)
{
    const Lifetime life(m_disposal);
    // Iterates a copy, since entries are erased from m_awaiting inside the loop.
    const std::vector<AwaitingProof> waiting = m_awaiting;
    for (const AwaitingProof& entry : waiting) {
        if (!life)
            co_return;
        std::optional<NativeCrashProof> proof;
        if (m_finder) {
            try {
                auto finding = m_finder->find({entry.session.pid, entry.session.startedAt, entry.until});
                proof = co_await std::move(finding);
            } catch (...) {
                appLogger().debug(QStringLiteral("Crash report search failed: ") + errorText(std::current_exception()));
            }
            if (!life)
                co_return;
        }
        // Proof may turn up later, so the session stays in m_awaiting for the next scan.
        if (!proof && !final)
            continue;
        // Removed before anything is reported, so a following scan cannot handle the same run
        // twice.
        std::erase_if(m_awaiting, [&](const AwaitingProof& a) { return a.session.sameRunAs(entry.session); });
        if (!proof) {
            trackEndedBadly(entry.session);
            acknowledge(entry.session);
            continue;
        }
        // Replaces the endedBadly entry written at launch, then follows the same order as
        // classifySessions: record, acknowledge, deliver.
        recordHistory(entry.session, SessionOutcome::crashed);
        const auto submission = onCrashed(entry.session, *proof);
        acknowledge(entry.session);
        if (submission)
            deliverNative(*submission);
    }
}

// Uptime runs to the record's last update and is 0 when there was none. Exceptions from tracking
// are swallowed so that rescanOnce still acknowledges the session.
void CrashSignalsController::trackEndedBadly(const SessionRecord& session)
{
    if (!m_inputs.track)
        return;
    const std::optional<Instant> currentBoot =
        m_marker && m_marker->current() ? m_marker->current()->bootAt : std::nullopt;
    const QVariantMap properties{
        {QStringLiteral("prev_version"), session.version},
        {QStringLiteral("prev_build"), session.build},
        {QStringLiteral("uptime_s"), wholeSeconds(session.startedAt, session.updatedAt.value_or(session.startedAt))},
        {QStringLiteral("activity"), toWire(session.activity)},
        {QStringLiteral("rebooted"), restartBetween(session.bootAt, currentBoot)}};
    try {
        m_inputs.track(QStringLiteral("session_ended_badly"), properties);
    } catch (...) {
    }
}

std::optional<SessionEndCard> CrashSignalsController::visibleCard() const
{
    if (m_state.card && m_state.card->visibleAt(now()))
        return m_state.card;
    return std::nullopt;
}

void CrashSignalsController::onNewDownload()
{
    if (visibleCard())
        dismissCard();
}

void CrashSignalsController::recordCompletion()
{
    CrashSignalsState next = m_state;
    // A version without completions reads as 0, so its first download stores 1. The fixes are
    // judged again because this count may be the one heldAt was missing.
    next.completions.insert(m_inputs.runningVersion, next.completions.value(m_inputs.runningVersion) + 1);
    set(next);
    evaluateFixes();
}

// Ids that arrive before the launch outcome is known are collected and replayed by evaluateLaunch.
// Afterwards they count only if the last session crashed or ended badly.
void CrashSignalsController::onRecoveryFailedRows(const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return;
    if (!m_launchOutcome) {
        if (!m_pendingRecoveryFailures)
            m_pendingRecoveryFailures.emplace();
        m_pendingRecoveryFailures->append(ids);
        return;
    }
    if (*m_launchOutcome == SessionOutcome::crashed || *m_launchOutcome == SessionOutcome::endedBadly)
        addInterrupted(ids);
}

// Adds to a card from the last 24 hours or starts a new one, skipping ids already listed: 3 and 5
// plus 5 and 8 gives a count of 3.
void CrashSignalsController::addInterrupted(const QList<qint64>& ids)
{
    SessionEndCard card = cardForUpdate().value_or(SessionEndCard{now()});
    for (const qint64 id : ids) {
        if (!card.interruptedIds.contains(id))
            card.interruptedIds.append(id);
    }
    CrashSignalsState next = m_state;
    next.card = card;
    set(next);
    if (!m_inputs.lines)
        return;
    // Needs the card just stored by set, since the id is read from m_state.
    const QString lineId = interruptedLineId();
    const QString n = QString::number(card.interruptedIds.size());
    if (m_inputs.lines->argsOf(lineId))
        m_inputs.lines->update(lineId, {{QStringLiteral("n"), n}});
    else
        m_inputs.lines->add(QStringLiteral("downloadsInterrupted"), lineId, now(), {{QStringLiteral("n"), n}});
}

// Requires a card. The id follows shownAt, so it stays the same while that card is extended and
// changes with a new one.
QString CrashSignalsController::interruptedLineId() const
{
    return QStringLiteral("sig-interrupted-") + QString::number(micros(m_state.card->shownAt));
}

// Keeps only downloads that are still failed: with 3, 5 and 8 listed and 5 and 8 failed, the
// line's count becomes 2. An empty set of all downloads changes nothing, so the card is not
// emptied by it.
void CrashSignalsController::pruneInterrupted(const QSet<qint64>& failed, const QSet<qint64>& all)
{
    if (!m_state.card || m_state.card->interruptedIds.isEmpty() || all.isEmpty())
        return;
    QList<qint64> kept = m_state.card->interruptedIds;
    kept.removeIf([&failed](qint64 id) { return !failed.contains(id); });
    if (kept.size() == m_state.card->interruptedIds.size())
        return;
    CrashSignalsState next = m_state;
    next.card->interruptedIds = kept;
    set(next);
    const QString lineId = interruptedLineId();
    // When nothing is left the line keeps its last number instead of showing 0.
    if (!kept.isEmpty() && m_inputs.lines && m_inputs.lines->argsOf(lineId))
        m_inputs.lines->update(lineId, {{QStringLiteral("n"), QString::number(kept.size())}});
}

void CrashSignalsController::clearInterrupted()
{
    if (!m_state.card || m_state.card->interruptedIds.isEmpty())
        return;
    CrashSignalsState next = m_state;
    next.card->interruptedIds.clear();
    set(next);
}

// The card is flagged, not removed, because onCrashed needs shownAt and the flag to hold back new
// cards for 24 hours.
void CrashSignalsController::dismissCard()
{
    if (!m_state.card || m_state.card->dismissed)
        return;
    CrashSignalsState next = m_state;
    next.card->dismissed = true;
    set(next);
}

std::optional<CrashSubmission> CrashSignalsController::unsentReport() const
{
    if (!m_state.card || !m_state.card->unsentReport)
        return std::nullopt;
    // A stored report that cannot be parsed counts as none.
    try {
        return CrashSubmission::fromJson(*m_state.card->unsentReport);
    } catch (...) {
        return std::nullopt;
    }
}

// Sends the report kept on the card, with the log if given. Returns true only once it was accepted
// and the card updated; after a failure the report stays there for another try.
QCoro::Task<bool> CrashSignalsController::sendReportByUserChoice(std::optional<QString> log)
{
    const Lifetime life(this);
    std::optional<CrashSubmission> held = unsentReport();
    if (!held)
        co_return false;
    held->diagnosticLog = log;
    auto sending = m_inputs.submit(*held, true);
    const Result<CrashResponse> result = co_await std::move(sending);
    // The card is checked again because the state may have changed during the send.
    if (!life || !result.isSuccess() || !m_state.card)
        co_return false;
    CrashSignalsState next = m_state;
    next.card->reportSent = true;
    // Clearing the report makes a second call return false instead of sending it again.
    next.card->unsentReport.reset();
    set(next);
    if (m_inputs.lines && next.card->lineId)
        m_inputs.lines->update(*next.card->lineId, {{QStringLiteral("reported"), QStringLiteral("1")}});
    co_return true;
}

} // namespace korvel

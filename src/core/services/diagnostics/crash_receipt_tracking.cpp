// The receipts half of the crash signals: what the backend said about the
// crashes it accepted, and the fixes offered, held or failed again.
#include "core/services/diagnostics/crash_outbox.h"
#include "core/utils/async/lifetime.h"
#include "core/services/diagnostics/crash_signal_lines.h"
#include "core/services/diagnostics/crash_signal_rules.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "core/services/backend/telemetry_consent.h"
#include "core/utils/async/detach.h"

#include <QHash>

namespace korvel {

namespace {

// Stamps the reason and time on its own copy, so callers must assign the result back. The receipt
// stays in the list with its groupId and fixedIn, which againFor still reads when the reason is
// regressed.
CrashReceipt closed(CrashReceipt receipt, ReceiptFinal reason, Instant at)
{
    receipt.finalReason = reason;
    receipt.finalAt = at;
    return receipt;
}

// Folds one backend answer into a receipt. "fix_out" leaves it open, while "regressed" and
// "wont_fix" close it at the given time.
CrashReceipt withStatus(CrashReceipt receipt, const CrashStatusItem& item, Instant now)
{
    // An empty group in the answer must not wipe a known one: againFor matches by group, and the
    // offered line takes its id from it.
    if (!item.groupId.isEmpty())
        receipt.groupId = item.groupId;
    if (item.state == QLatin1String("fix_out")) {
        receipt.state = item.state;
        if (!item.fixedIn.isEmpty())
            receipt.fixedIn = item.fixedIn;
    } else if (item.state == QLatin1String("regressed")) {
        receipt.state = item.state;
        receipt = closed(receipt, ReceiptFinal::regressed, now);
    } else if (item.state == QLatin1String("wont_fix")) {
        receipt.state = item.state;
        receipt = closed(receipt, ReceiptFinal::wontFix, now);
    } else {
        // Any other state, known or not, counts as open. An earlier fixedIn is kept, so againFor
        // can still match this receipt.
        receipt.state = QStringLiteral("open");
    }
    return receipt;
}

} // namespace

// The callback is optional; without one no update counts as offered, and fixOfferedFor then
// returns false.
std::optional<QString> CrashSignalsController::offered() const
{
    return m_inputs.offeredVersion ? m_inputs.offeredVersion() : std::nullopt;
}

// Sets the flag that deliverNative waits for, then drains what the outbox collected until now and
// starts the status checks.
void CrashSignalsController::onBackendWired()
{
    m_backendWired = true;
    if (m_inputs.outbox) {
        // The callback is copied into the lambda, so the drain does not reach it through this
        // controller.
        auto submit = m_inputs.submit;
        detach(m_inputs.outbox->drainWith([submit](CrashSubmission s) { return submit(std::move(s), false); }), this);
    }
    scheduleStatus(firstStatusDelay);
}

// Replaces the pending timer, so a second call moves the next check instead of adding another one.
// Nothing is scheduled after dispose or without timers.
void CrashSignalsController::scheduleStatus(std::chrono::seconds delay)
{
    m_statusTimer.reset();
    if (m_disposal.ended() || !m_inputs.timers)
        return;
    const Lifetime life(this);
    m_statusTimer = m_inputs.timers->singleShot(delay, [this, life] {
        if (life)
            detach(checkStatusThenReschedule(), this);
    });
}

// The next check is timed from the end of this one, so a slow fetch cannot overlap with its
// successor. A failed fetch result still leads to another try after statusInterval.
QCoro::Task<> CrashSignalsController::checkStatusThenReschedule()
{
    const Lifetime life(m_disposal);
    auto checking = checkStatus();
    co_await std::move(checking);
    if (life)
        scheduleStatus(statusInterval);
}

// Asks the backend about open receipts and merges the answers, then lets evaluateFixes act on any
// fix that came out.
QCoro::Task<> CrashSignalsController::checkStatus()
{
    const Lifetime life(m_disposal);
    if (!statusCheckNeeded(m_state.receipts, m_inputs.policy->crashReportsEnabled()) || !m_inputs.fetchStatus)
        co_return;
    // Expiring first keeps receipts of 90 days or more out of the request. It may close the last
    // open one, hence the second check for an empty list.
    expireOld();
    QStringList ids;
    for (const CrashReceipt& receipt : m_state.receipts) {
        if (receipt.isOpen())
            ids.append(receipt.crashId);
    }
    if (ids.isEmpty())
        co_return;
    // Only the first statusBatch open receipts in list order are asked about; later ones move up
    // as earlier ones close.
    auto fetching = m_inputs.fetchStatus(ids.mid(0, statusBatch));
    const Result<QList<CrashStatusItem>> result = co_await std::move(fetching);
    if (!life || !result.isSuccess())
        co_return;
    QHash<QString, CrashStatusItem> byId;
    for (const CrashStatusItem& item : result.dataOrThrow())
        byId.insert(item.crashId, item);
    const Instant at = now();
    // The state is copied after the await, so changes made during the fetch survive. A receipt
    // closed in the meantime is skipped by the isOpen test below.
    CrashSignalsState next = m_state;
    for (CrashReceipt& receipt : next.receipts) {
        if (receipt.isOpen() && byId.contains(receipt.crashId))
            receipt = withStatus(receipt, byId.value(receipt.crashId), at);
    }
    set(next);
    evaluateFixes();
}

// Closes overdue receipts and calls set only when one changed, which spares listeners a signal and
// the store a write.
void CrashSignalsController::expireOld()
{
    const Instant at = now();
    bool changed = false;
    CrashSignalsState next = m_state;
    for (CrashReceipt& receipt : next.receipts) {
        if (receipt.isOpen() && receiptExpired(receipt, at)) {
            receipt = closed(receipt, ReceiptFinal::expired, at);
            changed = true;
        }
    }
    if (changed)
        set(next);
}

// Sorts each open receipt with a fix into one of three cases: the offered update carries the fix,
// the fix has held here, or it is too early to tell. Only held receipts are closed; offered ones
// stay open.
void CrashSignalsController::evaluateFixes()
{
    if (m_disposal.ended())
        return;
    expireOld();
    const std::optional<QString> offer = offered();
    const Instant at = now();
    QSet<QString> held;
    for (const CrashReceipt& receipt : m_state.receipts) {
        if (!receipt.isOpen() || !receipt.fixOut())
            continue;
        // Receipts of one group share a line id, so three crashes with the same cause give a
        // single offer line, because adding an existing id does nothing.
        const QString groupKey = receipt.groupId.isEmpty() ? receipt.crashId : receipt.groupId;
        const QString crashAt = isoUtc(receipt.at);
        if (fixOfferedFor(receipt, m_inputs.runningVersion, offer)) {
            if (m_inputs.lines)
                m_inputs.lines->add(QStringLiteral("crashFixOffered"), QStringLiteral("sig-fix-") + groupKey, at,
                                    {{QStringLiteral("at"), crashAt}, {QStringLiteral("version"), receipt.fixedIn}});
            continue;
        }
        // With fixedIn 2.4.0 and only 2.3.0 ever seen here, there is no run to judge the fix by.
        if (versionsAtLeast(m_state.firstSeen.keys(), receipt.fixedIn).isEmpty())
            continue;
        const HeldProgress progress = heldProgress(m_state, receipt.fixedIn);
        if (!progress.heldAt(at))
            continue;
        if (m_inputs.lines)
            m_inputs.lines->add(QStringLiteral("crashFixHeld"), QStringLiteral("sig-held-") + receipt.crashId, at,
                                {{QStringLiteral("at"), crashAt},
                                 {QStringLiteral("version"), progress.sinceVersion.value_or(receipt.fixedIn)}});
        // Ids are only collected here and closed after the loop, since set replaces the
        // m_state.receipts being iterated.
        held.insert(receipt.crashId);
    }
    if (held.isEmpty())
        return;
    CrashSignalsState next = m_state;
    for (CrashReceipt& receipt : next.receipts) {
        if (held.contains(receipt.crashId))
            receipt = closed(receipt, ReceiptFinal::held, at);
    }
    set(next);
}

// Reached from the outbox's delivered signal or from sendNativeDirect. Marks the timeline line as
// reported, closes receipts whose fix this crash disproves, and stores a receipt for the new
// crash.
QCoro::Task<> CrashSignalsController::onNativeReportAccepted(CrashSubmission submission, CrashResponse response)
{
    if (m_disposal.ended())
        co_return;
    const QString lineId = QStringLiteral("sig-crash-") + submission.localId;
    if (m_inputs.lines) {
        const auto args = m_inputs.lines->argsOf(lineId);
        if (args && args->value(QStringLiteral("local")) == submission.localId)
            m_inputs.lines->update(lineId, {{QStringLiteral("reported"), QStringLiteral("1")}});
    }
    // Consent can be withdrawn while a report is on its way; storing a receipt then would bring
    // back what onConsentChanged cleared.
    if (!m_inputs.policy->crashReportsEnabled())
        co_return;
    const QString group = response.crashGroupId.value_or(QString());
    CrashSignalsState next = m_state;
    // Must run before the new receipt is appended, or that receipt could be taken for an earlier
    // crash of its group.
    const QList<CrashReceipt> again = againFor(next.receipts, submission.appVersion, group);
    if (!again.isEmpty()) {
        QSet<QString> ids;
        for (const CrashReceipt& receipt : again)
            ids.insert(receipt.crashId);
        for (CrashReceipt& receipt : next.receipts) {
            if (ids.contains(receipt.crashId))
                receipt = closed(receipt, ReceiptFinal::again, now());
        }
        if (m_inputs.lines)
            m_inputs.lines->add(QStringLiteral("crashAgain"), QStringLiteral("sig-again-") + response.id,
                                submission.crashedAt,
                                {{QStringLiteral("at"), isoUtc(submission.crashedAt)},
                                 {QStringLiteral("version"), submission.appVersion},
                                 {QStringLiteral("reported"), QStringLiteral("1")}});
    }
    CrashReceipt receipt;
    receipt.crashId = response.id;
    receipt.groupId = group;
    receipt.at = submission.crashedAt;
    receipt.version = submission.appVersion;
    receipt.build = submission.build;
    // An unproven fix is ignored here, so the receipt keeps its default state until a status check
    // says otherwise.
    if (response.fix && response.fix->proven) {
        receipt.state = QStringLiteral("fix_out");
        receipt.fixedIn = response.fix->fixedIn;
    }
    // An acceptance that repeats a crash id replaces the old receipt, so ids stay unique in the
    // list.
    next.receipts.removeIf([&](const CrashReceipt& r) { return r.crashId == receipt.crashId; });
    next.receipts.append(receipt);
    set(next);
    evaluateFixes();
}

QList<Instant> CrashSignalsController::fixBulletsFor(const std::optional<QString>& offeredVersion) const
{
    return fixBulletDates(m_state.receipts, m_inputs.runningVersion, offeredVersion);
}

// Drops the receipts alone; the card, session history and completion counts stay.
void CrashSignalsController::clearReceipts()
{
    CrashSignalsState next = m_state;
    next.receipts.clear();
    set(next);
}

} // namespace korvel

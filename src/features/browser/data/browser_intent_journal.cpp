/*
 * Decides, one intent at a time, whether a caller may work on it, must wait, or is already done,
 * and records how the work ended. An acquired claim returns an attempt number that the caller
 * hands back to markQueued or markFailed; both go through settleAttempt, which changes nothing
 * once another attempt holds the row. Claims, outcomes and reconciling look up the download row in
 * the same transaction that touches the journal, so the two tables are judged together. The
 * download row has to be stored before markQueued is called, because that method looks for it.
 */
#include "features/browser/data/browser_intent_journal.h"

#include "core/database/app_database.h"
#include "core/database/app_schema.h"
#include "core/database/database_session.h"

namespace korvel::browser {

namespace {

const QString kJournal = QStringLiteral("browser_intent_journal_entries");
const QString kProcessing = QStringLiteral("processing");

// Finds the link from the downloads side, by its browser_intent_id column, so it still answers
// when the journal row is stale or has been swept.
std::optional<qint64> downloadIdIn(DatabaseSession& session, const QString& intentId) {
    const std::optional<TableRow> row =
        session.singleRow(QStringLiteral("downloads"), QStringLiteral("browser_intent_id = ?1"), {intentId});
    return row ? std::optional(row->integer(QStringLiteral("id"))) : std::nullopt;
}

Companion journalChange() {
    return Companion(AppSchema::table(kJournal));
}

// Skips the state and attempt guard of settleAttempt, because here the download row itself proves
// the outcome. Without a journal row for the intent, the update matches nothing.
void markQueuedUnconditionally(DatabaseSession& session, const QString& intentId, qint64 downloadId,
                               qint64 now) {
    Companion change = journalChange();
    change.set(QStringLiteral("state"), QStringLiteral("queued"))
        .set(QStringLiteral("download_id"), downloadId)
        .set(QStringLiteral("last_error"), nullptr)
        .set(QStringLiteral("updated_at"), now);
    session.update(change, QStringLiteral("intent_id = ?1"), {intentId});
}

// Drops finished rows untouched for more than seven days: queued ones, and failed ones with no
// attempts left. A failed row that can still be retried stays, and so does one in processing. A
// third failure stored at 1000 survives a claim at 605800, as 1000 is not below 1000, and goes at
// 605801.
void sweepExpiredTerminalRows(DatabaseSession& session, qint64 now) {
    session.remove(
        kJournal,
        QStringLiteral("updated_at < ?1 AND (state = 'queued' OR (state = 'failed' AND attempts >= ?2))"),
        {now - BrowserIntentJournal::kSweepSeconds, BrowserIntentJournal::kMaxAttempts});
}

// Has to run inside one transaction, since it reads the row and then writes on the strength of
// what it read. The order of the checks sets which answer wins when several apply.
BrowserIntentClaim claimIntentIn(DatabaseSession& session, const QString& envelopeJson,
                                 const QString& handoffId, int handoffVersion, const QString& intentId,
                                 qint64 now) {
    sweepExpiredTerminalRows(session, now);
    const std::optional<TableRow> row =
        session.singleRow(kJournal, QStringLiteral("intent_id = ?1"), {intentId});
    const std::optional<qint64> download = downloadIdIn(session, intentId);
    if (!row) {
        // The journal row may have been swept while the download remains; answering here keeps the
        // intent from being downloaded again.
        if (download)
            return {BrowserIntentClaimStatus::alreadyQueued, download, std::nullopt};
        // A handoff id belongs to one intent, so a new intent that reuses a recorded one is
        // refused before anything is inserted.
        if (session.singleRow(kJournal, QStringLiteral("handoff_id = ?1"), {handoffId}))
            return {BrowserIntentClaimStatus::conflict, std::nullopt, std::nullopt};
        Companion entry = journalChange();
        entry.set(QStringLiteral("intent_id"), intentId)
            .set(QStringLiteral("handoff_id"), handoffId)
            .set(QStringLiteral("handoff_version"), handoffVersion)
            .set(QStringLiteral("envelope_json"), envelopeJson)
            .set(QStringLiteral("state"), kProcessing)
            .set(QStringLiteral("attempts"), 1)
            .set(QStringLiteral("created_at"), now)
            .set(QStringLiteral("updated_at"), now);
        session.insert(entry);
        return {BrowserIntentClaimStatus::acquired, std::nullopt, 1};
    }
    // The envelopes are compared as exact text, so even a change of spacing counts as a different
    // request. This comes before the download check: a changed envelope is a conflict even when
    // the intent already has its download.
    if (row->text(QStringLiteral("envelope_json")) != envelopeJson)
        return {BrowserIntentClaimStatus::conflict, std::nullopt, std::nullopt};
    // Covers an attempt that stored its download but never got to mark the journal; the row is
    // brought into line on the next claim.
    if (download) {
        markQueuedUnconditionally(session, intentId, *download, now);
        return {BrowserIntentClaimStatus::alreadyQueued, download, std::nullopt};
    }
    const qint64 attempts = row->integer(QStringLiteral("attempts"));
    // A row touched at 1000 blocks other claims up to 1899, where 1000 > 999, and can be taken
    // over from 1900. A failed row skips this wait and can be claimed again at once.
    if (row->text(QStringLiteral("state")) == kProcessing &&
        row->integer(QStringLiteral("updated_at")) > now - BrowserIntentJournal::kTakeoverSeconds)
        return {BrowserIntentClaimStatus::inProgress, std::nullopt, std::nullopt};
    // Applies to a stalled third attempt as well as to a failed one.
    if (attempts >= BrowserIntentJournal::kMaxAttempts)
        return {BrowserIntentClaimStatus::exhausted, std::nullopt, std::nullopt};
    // Raising the number is what shuts out the previous holder: its late outcome still carries the
    // old attempt and no longer matches the row.
    Companion takeover = journalChange();
    takeover.set(QStringLiteral("state"), kProcessing)
        .set(QStringLiteral("attempts"), attempts + 1)
        .set(QStringLiteral("last_error"), nullptr)
        .set(QStringLiteral("updated_at"), now);
    session.update(takeover, QStringLiteral("intent_id = ?1"), {intentId});
    return {BrowserIntentClaimStatus::acquired, std::nullopt, int(attempts + 1)};
}

// Changes the row only while it is still in the caller's attempt.
bool settleAttempt(DatabaseSession& session, Companion change, const QString& intentId, int attempt) {
    // The count of changed rows is the answer. If attempt 1 stalls and attempt 2 takes over,
    // settling with 1 matches no row and gives false; so does settling the same attempt twice, as
    // the first call ends the processing state.
    return session.update(change, QStringLiteral("intent_id = ?1 AND state = ?2 AND attempts = ?3"),
                          {intentId, kProcessing, attempt}) == 1;
}

} // namespace

QString toString(BrowserIntentClaimStatus status) {
    switch (status) {
    case BrowserIntentClaimStatus::acquired:
        return QStringLiteral("acquired");
    case BrowserIntentClaimStatus::inProgress:
        return QStringLiteral("inProgress");
    case BrowserIntentClaimStatus::alreadyQueued:
        return QStringLiteral("alreadyQueued");
    case BrowserIntentClaimStatus::exhausted:
        return QStringLiteral("exhausted");
    case BrowserIntentClaimStatus::conflict:
        break;
    }
    // Standing after the switch, this also gives a value outside the enumerators a defined result.
    return QStringLiteral("conflict");
}

BrowserIntentJournal::BrowserIntentJournal(std::shared_ptr<AppDatabase> database,
                                           std::shared_ptr<const Clock> clock)
    : m_database(std::move(database))
    , m_clock(std::move(clock)) {
    if (!m_database || !m_clock)
        throw std::invalid_argument("BrowserIntentJournal needs its database and clock");
}

QCoro::Task<BrowserIntentClaim> BrowserIntentJournal::claim(QString envelopeJson, QString handoffId,
                                                            int handoffVersion, QString intentId) {
    // The time is read once, before the transaction, so the sweep, the takeover test and the
    // stored timestamps of one claim agree.
    const qint64 now = toSecondsSinceEpoch(m_clock->now());
    auto claiming = m_database->transaction([=](DatabaseSession& session) {
        return claimIntentIn(session, envelopeJson, handoffId, handoffVersion, intentId, now);
    });
    co_return co_await std::move(claiming);
}

QCoro::Task<bool> BrowserIntentJournal::markQueued(QString intentId, qint64 downloadId, int attempt) {
    const qint64 now = toSecondsSinceEpoch(m_clock->now());
    auto marking = m_database->transaction([=](DatabaseSession& session) {
        // No download compares unequal to any id, so this refuses both a missing row and one with
        // another id.
        if (downloadIdIn(session, intentId) != downloadId)
            return false;
        Companion change = journalChange();
        change.set(QStringLiteral("state"), QStringLiteral("queued"))
            .set(QStringLiteral("download_id"), downloadId)
            .set(QStringLiteral("last_error"), nullptr)
            .set(QStringLiteral("updated_at"), now);
        return settleAttempt(session, std::move(change), intentId, attempt);
    });
    co_return co_await std::move(marking);
}

QCoro::Task<bool> BrowserIntentJournal::markFailed(QString intentId, QString error, int attempt) {
    const qint64 now = toSecondsSinceEpoch(m_clock->now());
    // Cut to the first 1024 UTF-16 units, which bounds what one failure can store.
    const QString text = error.left(kMaxErrorLength);
    auto marking = m_database->transaction([=](DatabaseSession& session) {
        // An intent that has its download is not marked failed, even by the current attempt; the
        // row stays as it is until a claim or reconcileQueuedDownload marks it queued.
        if (downloadIdIn(session, intentId))
            return false;
        Companion change = journalChange();
        change.set(QStringLiteral("state"), QStringLiteral("failed"))
            .set(QStringLiteral("last_error"), text)
            .set(QStringLiteral("updated_at"), now);
        return settleAttempt(session, std::move(change), intentId, attempt);
    });
    co_return co_await std::move(marking);
}

QCoro::Task<std::optional<qint64>> BrowserIntentJournal::downloadOfIntent(QString intentId) {
    auto reading =
        m_database->run([=](DatabaseSession& session) { return downloadIdIn(session, intentId); });
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<qint64>> BrowserIntentJournal::reconcileQueuedDownload(QString intentId) {
    const qint64 now = toSecondsSinceEpoch(m_clock->now());
    // Needs no attempt number, so it can settle an intent whose attempt is no longer known.
    auto reconciling = m_database->transaction([=](DatabaseSession& session) {
        const std::optional<qint64> download = downloadIdIn(session, intentId);
        if (download)
            markQueuedUnconditionally(session, intentId, *download, now);
        return download;
    });
    co_return co_await std::move(reconciling);
}

} // namespace korvel::browser

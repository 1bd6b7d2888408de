/*
 * Takes a claimed envelope request through validation, the intent journal, the cookie vault and
 * the creation of a queue row, then answers it and deletes its file. The journal decides whether
 * this attempt may work on the intent, and its attempt number guards the later changes of state.
 * handle() owns the request, the validated values and the attempt record; the other steps work on
 * references to them. A failure returned by the download step is settled inside admit(), while a
 * thrown error goes to recover(). Both look for an existing row before they reject.
 */
#include "features/browser/data/envelope_inbox_route.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/json_fields.h"
#include "features/browser/data/browser_envelope_downloads.h"
#include "features/browser/data/browser_intent_journal.h"
#include "features/browser/data/browser_rejection_codes.h"
#include "features/browser/data/browser_session_cookie_vault.h"
#include "features/browser/data/download_inbox_credentials.h"
#include "features/browser/domain/browser_download_envelope.h"
#include "features/browser/domain/browser_format_error.h"

#include <stdexcept>

namespace korvel::browser {

namespace {

struct ValidEnvelope {
    BrowserDownloadEnvelope envelope;
    BrowserSessionCredentials credentials;
};

// The errors thrown here carry different codes, but handle() answers each of them with
// "envelope_validation_failed".
ValidEnvelope validated(const DownloadInboxPayload& request, const QString& handoffId) {
    ValidEnvelope valid{BrowserDownloadEnvelope::fromInboxJson(request, handoffId), {}};
    const HeaderMap sensitive = DownloadInboxCredentials::sensitiveHeadersForPayload(
        JsonLenient::memberOrNull(request, "sensitiveHeaders"));
    const HeaderScopes scopes = DownloadInboxCredentials::requestHeaderScopesForPayload(
        JsonLenient::memberOrNull(request, "requestHeaderScopes"));
    // Headers for the whole request and headers by scope exclude each other; either alone is fine.
    if (!sensitive.isEmpty() && !scopes.isEmpty())
        throw BrowserFormatError(QStringLiteral("request_header_context_conflict"));
    const Json& cookies = JsonLenient::memberOrNull(request, "cookies");
    // The false stands for a POST to replay, which this route does not read.
    DownloadInboxCredentials::validateCookieContextExclusivity(cookies, false, sensitive, scopes);
    const BrowserSessionCredentials given{DownloadInboxCredentials::netscapeCookies(cookies), sensitive, scopes};
    // Needs the source URL of the parsed recipe, so the envelope has to be read first. The result,
    // not `given`, is what the vault stores and the download receives.
    valid.credentials = BrowserCredentialSanitizers::scopeCookieHeaderForYtDlp(
        given, QUrl(valid.envelope.recipe.sourceUrl));
    return valid;
}

bool carriesCredentials(const BrowserSessionCredentials& credentials) {
    return credentials.cookies || !credentials.sensitiveHeaders.isEmpty() ||
           !credentials.requestHeaderScopes.isEmpty();
}

} // namespace

EnvelopeInboxRoute::EnvelopeInboxRoute(std::shared_ptr<BrowserIntentJournal> journal,
                                       std::shared_ptr<BrowserSessionCookieVault> cookies,
                                       std::shared_ptr<BrowserEnvelopeDownloads> downloads)
    : m_journal(std::move(journal))
    , m_cookies(std::move(cookies))
    , m_downloads(std::move(downloads)) {
    if (!m_journal || !m_cookies || !m_downloads)
        throw std::invalid_argument("EnvelopeInboxRoute needs its journal, cookie vault and downloads");
}

// Takes just these two members, so cookies and headers stay out of the journal, and two requests
// that differ only in their credentials give the same payload. A missing member is written as
// null.
QString EnvelopeInboxRoute::journalPayload(const DownloadInboxPayload& request) {
    Json payload = Json::object();
    payload["intent"] = JsonLenient::memberOrNull(request, "intent");
    payload["recipe"] = JsonLenient::memberOrNull(request, "recipe");
    return toQString(payload.dump());
}

QCoro::Task<> EnvelopeInboxRoute::handle(DownloadInboxHandling handling) {
    // Holds the route across the waits, even if its other owners let go of it meanwhile.
    const std::shared_ptr<EnvelopeInboxRoute> self = shared_from_this();
    const Caught<ValidEnvelope> valid =
        runCatchingSync([&] { return validated(handling.request(), handling.handoffId()); });
    if (valid.isFailure()) {
        appLogger().warning(handling.logPrefix() + QStringLiteral(" V2 validation failed for ") +
                            handling.handoffId());
        co_await handling.acknowledge(QStringLiteral("rejected"), QStringLiteral("envelope_validation_failed"));
        co_await handling.complete();
        co_return;
    }
    const ValidEnvelope& request = valid.dataOrThrow();
    // Lives here rather than in admit() so that recover() can see how far it got: no number means
    // the journal was not acquired, and the flag tells whether the vault was written.
    Attempt attempt{request.envelope.intentId, std::nullopt, false};
    auto admitting = admit(handling, request.envelope, request.credentials, attempt);
    const Caught<void> admitted = co_await caught(std::move(admitting));
    Caught<void> recovered = Caught<void>::success({});
    if (admitted.isFailure()) {
        auto recovering = recover(handling, admitted.exceptionOrNull(), attempt);
        recovered = co_await caught(std::move(recovering));
    }
    // The file is deleted first and a recovery error rethrown after it; the other way round, the
    // claimed file would stay behind.
    co_await handling.complete();
    if (recovered.isFailure())
        std::rethrow_exception(recovered.exceptionOrNull());
}

// Returning normally means the request has been answered. A throw leaves the answer to recover(),
// with `attempt` showing the progress so far.
QCoro::Task<> EnvelopeInboxRoute::admit(DownloadInboxHandling& handling, const BrowserDownloadEnvelope& envelope,
                                        const BrowserSessionCredentials& credentials, Attempt& attempt) {
    const std::shared_ptr<EnvelopeInboxRoute> self = shared_from_this();
    const QString& prefix = handling.logPrefix();
    auto claiming = m_journal->claim(journalPayload(handling.request()), handling.handoffId(),
                                     envelope.handoffVersion, envelope.intentId);
    const BrowserIntentClaim claim = co_await std::move(claiming);
    // Only an acquired intent goes on. The other results are answers, not errors: they return with
    // no attempt number set and without touching the vault or the downloads.
    switch (claim.status) {
    case BrowserIntentClaimStatus::acquired:
        break;
    case BrowserIntentClaimStatus::inProgress:
        appLogger().info(prefix + QStringLiteral(" intent already processing: ") + envelope.intentId);
        co_await handling.acknowledge(QStringLiteral("processing"), QStringLiteral("intent_already_processing"));
        co_return;
    // A replay of an intent that already has its row is accepted, and no second download is made.
    case BrowserIntentClaimStatus::alreadyQueued:
        appLogger().info(prefix + QStringLiteral(" replay resolved to queue row ") +
                         QString::number(claim.downloadId.value_or(0)));
        co_await handling.acknowledge(QStringLiteral("accepted"), QStringLiteral("already_queued"));
        co_return;
    case BrowserIntentClaimStatus::conflict:
    case BrowserIntentClaimStatus::exhausted:
        appLogger().warning(prefix + QStringLiteral(" journal rejected ") + envelope.intentId +
                            QStringLiteral(": ") + toString(claim.status));
        co_await handling.acknowledge(QStringLiteral("rejected"), QStringLiteral("intent_journal_rejected"));
        co_return;
    }
    // From here on the attempt has a number. markFailed() and markQueued() take it and return
    // false when the change was not made, which this route reads as the intent having passed to
    // another attempt.
    attempt.number = claim.attempt;

    // The credentials are stored before the row is made, so no row has to wait for them.
    if (carriesCredentials(credentials)) {
        auto writing = m_cookies->write(envelope.intentId, credentials.cookies,
                                        BrowserCredentialSanitizers::asEntries(credentials.requestHeaderScopes),
                                        BrowserCredentialSanitizers::asEntries(credentials.sensitiveHeaders));
        const bool written = co_await std::move(writing);
        if (!written) {
            auto marking = m_journal->markFailed(envelope.intentId, QStringLiteral("cookie_vault_unavailable"),
                                                 *attempt.number);
            const bool marked = co_await std::move(marking);
            // If the intent has passed on, a rejection would speak for work that another attempt
            // may still finish, so the answer is "processing".
            if (marked)
                co_await handling.acknowledge(QStringLiteral("rejected"), QStringLiteral("cookie_vault_unavailable"));
            else
                co_await handling.acknowledge(QStringLiteral("processing"),
                                              QStringLiteral("intent_ownership_transferred"));
            co_return;
        }
        // Set only after a confirmed write, since forgetCredentials() deletes by this flag.
        attempt.credentialsWritten = true;
    }

    auto materializing = m_downloads->materialize(envelope, credentials);
    const Result<std::monostate> made = co_await std::move(materializing);
    // A failure arrives here as a value. The attempt number is set by now, as settleFailure()
    // requires.
    if (made.isFailure()) {
        auto settling = settleFailure(handling, made.exceptionOrNull(), attempt);
        co_await std::move(settling);
        co_return;
    }
    // The download step returns no row id, so the row is looked up by its intent. If there is
    // none, the throw leads to recover().
    auto finding = m_journal->downloadOfIntent(envelope.intentId);
    const std::optional<qint64> row = co_await std::move(finding);
    if (!row)
        throw std::runtime_error("browser_intent_download_missing");
    auto marking = m_journal->markQueued(envelope.intentId, *row, *attempt.number);
    const bool queued = co_await std::move(marking);
    // The row exists even if this attempt could not mark it, so the journal is brought in line
    // with it and the request is accepted all the same.
    if (!queued)
        co_await m_journal->reconcileQueuedDownload(envelope.intentId);
    appLogger().info(prefix + QStringLiteral(" V2 accepted: ") + envelope.intentId);
    co_await handling.acknowledge(QStringLiteral("accepted"), QStringLiteral("queue_created"));
}

// The download step can fail after its row was made, so the row is looked for first. If one is
// found, the request is accepted and its credentials stay.
QCoro::Task<> EnvelopeInboxRoute::settleFailure(DownloadInboxHandling& handling, std::exception_ptr error,
                                                Attempt& attempt) {
    const std::shared_ptr<EnvelopeInboxRoute> self = shared_from_this();
    const bool existing =
        co_await acknowledgeExistingQueue(handling, attempt.intentId, QStringLiteral("queue_recovered"));
    if (existing) {
        appLogger().info(handling.logPrefix() + QStringLiteral(" V2 recovered queued row for ") + attempt.intentId);
        co_return;
    }
    const QString code = rejectionCodeFor(error);
    // The journal gets the text of the error, the companion just the short code.
    auto marking = m_journal->markFailed(attempt.intentId, errorText(error), *attempt.number);
    const bool marked = co_await std::move(marking);
    if (!marked) {
        co_await handling.acknowledge(QStringLiteral("processing"), QStringLiteral("intent_ownership_transferred"));
        co_return;
    }
    // The vault is keyed by the intent, not by the attempt. Deleting before markFailed() has
    // confirmed that the intent is still ours could take the credentials of a newer attempt.
    co_await forgetCredentials(attempt);
    appLogger().warning(handling.logPrefix() + QStringLiteral(" V2 was not queued for ") + handling.handoffId() +
                        QStringLiteral(": ") + code);
    co_await handling.acknowledge(QStringLiteral("rejected"), code);
}

// Handles what admit() threw, at whatever step. An error thrown by markFailed() here goes back to
// handle(), which deletes the file before passing it on.
QCoro::Task<> EnvelopeInboxRoute::recover(DownloadInboxHandling& handling, std::exception_ptr error,
                                          const Attempt& attempt) {
    const std::shared_ptr<EnvelopeInboxRoute> self = shared_from_this();
    const QString& prefix = handling.logPrefix();
    auto checking = acknowledgeExistingQueue(handling, attempt.intentId, QStringLiteral("queue_recovered_after_error"));
    // Caught here so that a failing check does not prevent the journal entry and the answer below.
    const Caught<bool> checked = co_await caught(std::move(checking));
    if (checked.isSuccess() && checked.dataOrThrow()) {
        appLogger().warning(prefix + QStringLiteral(" V2 recovered a queued row after error for ") +
                            handling.handoffId());
        co_return;
    }
    if (checked.isFailure())
        appLogger().error(prefix + QStringLiteral(" V2 queue recovery check failed for ") + handling.handoffId());
    bool marked = false;
    // Without a number the journal was never acquired, so there is no attempt to mark. `marked`
    // stays false, the test for a transferred intent is skipped and the request is rejected.
    if (attempt.number) {
        auto marking = m_journal->markFailed(attempt.intentId, errorText(error), *attempt.number);
        marked = co_await std::move(marking);
    }
    // Without the check, a row may exist that still needs its credentials.
    if (checked.isSuccess() && marked)
        co_await forgetCredentials(attempt);
    if (attempt.number && !marked) {
        co_await handling.acknowledge(QStringLiteral("processing"), QStringLiteral("intent_ownership_transferred"));
        co_return;
    }
    appLogger().error(prefix + QStringLiteral(" V2 failed for ") + handling.handoffId());
    co_await handling.acknowledge(QStringLiteral("rejected"), QStringLiteral("materialization_failed"));
}

// Returns true once a row is found, even if the answer could not be written, since acknowledge()
// only logs that. When it returns false, nothing has been answered and the caller still has to do
// it.
QCoro::Task<bool> EnvelopeInboxRoute::acknowledgeExistingQueue(DownloadInboxHandling& handling, QString intentId,
                                                               QString code) {
    const std::shared_ptr<EnvelopeInboxRoute> self = shared_from_this();
    auto reconciling = m_journal->reconcileQueuedDownload(std::move(intentId));
    const std::optional<qint64> row = co_await std::move(reconciling);
    if (!row)
        co_return false;
    co_await handling.acknowledge(QStringLiteral("accepted"), std::move(code));
    co_return true;
}

QCoro::Task<> EnvelopeInboxRoute::forgetCredentials(const Attempt& attempt) {
    const std::shared_ptr<EnvelopeInboxRoute> self = shared_from_this();
    // Without a write by this attempt the vault is left alone, since an entry under the intent
    // would come from elsewhere.
    if (attempt.credentialsWritten)
        co_await m_cookies->remove(attempt.intentId);
}

} // namespace korvel::browser

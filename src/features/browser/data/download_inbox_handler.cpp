/*
 * Takes a hand-off link from its id to one of three routes: it checks the id, claims and reads the
 * request file, tests the deadline and passes the request on. The memory of taken ids is the state
 * that links share; an id enters it before the first wait and leaves it again when the file could
 * not be claimed or read. Once a route is called, the claim belongs to that route, which has to
 * acknowledge and complete it.
 */
#include "features/browser/data/download_inbox_handler.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/url/uri.h"

#include <limits>
#include <stdexcept>

namespace korvel::browser {

DownloadInboxHandling::DownloadInboxHandling(DownloadInboxClaimStore store, DownloadInboxClaim claim,
                                             DownloadInboxPayload request)
    : m_store(std::move(store))
    , m_claim(std::move(claim))
    , m_request(std::move(request)) {}

QCoro::Task<> DownloadInboxHandling::acknowledge(QString status, QString code) {
    // Built before the wait, so that nothing after it reads the members again.
    const QString failed = logPrefix() + QStringLiteral(" acknowledgement failed for ") + handoffId();
    auto writing = m_store.acknowledge(handoffId(), std::move(status), std::move(code));
    // Catching the error here lets callers go straight on to complete(), so a lost answer does not
    // leave the claimed file behind.
    const Caught<void> written = co_await caught(std::move(writing));
    if (written.isFailure())
        appLogger().warning(failed);
}

QCoro::Task<> DownloadInboxHandling::complete() {
    co_await m_store.complete(m_claim);
}

DownloadInboxHandler::DownloadInboxHandler(QString supportFolder, QString logPrefix, qint64 processId,
                                           std::shared_ptr<const Clock> clock,
                                           std::shared_ptr<DownloadInboxRoutes> routes)
    : m_supportFolder(std::move(supportFolder))
    , m_logPrefix(std::move(logPrefix))
    , m_processId(processId)
    , m_clock(std::move(clock))
    , m_routes(std::move(routes)) {
    if (!m_clock || !m_routes)
        throw std::invalid_argument("DownloadInboxHandler needs its clock and routes");
}

// No deadline, or null, means open. A deadline equal to now is still open, while zero, a negative
// number, a fraction or a text is closed.
bool DownloadInboxHandler::acceptanceWindowOpen(const DownloadInboxPayload& request, Instant now) {
    const auto deadline = request.find("_acceptBeforeEpochMs");
    if (deadline == request.end() || deadline->is_null())
        return true;
    if (!deadline->is_number_integer())
        return false;
    const qint64 nowMs = toMillisecondsSinceEpoch(now);
    // A value above the signed range would turn negative when converted and look long past, so it
    // counts as open without a comparison with the clock.
    if (deadline->is_number_unsigned()) {
        const std::uint64_t value = deadline->get<std::uint64_t>();
        return value > 0 &&
               (value > std::uint64_t(std::numeric_limits<qint64>::max()) || qint64(value) >= nowMs);
    }
    const std::int64_t value = deadline->get<std::int64_t>();
    return value > 0 && value >= nowMs;
}

// Presence alone decides: a member "v" that is null still makes an envelope.
bool DownloadInboxHandler::looksLikeEnvelope(const DownloadInboxPayload& request) {
    return request.contains("v") || request.contains("intent") || request.contains("recipe");
}

void DownloadInboxHandler::warn(const QString& text) const {
    appLogger().warning(m_logPrefix + u' ' + text);
}

QCoro::Task<> DownloadInboxHandler::handle(Uri uri) {
    const QString id = DownloadInboxClaimStore::handoffIdOf(uri);
    if (id.isEmpty()) {
        warn(QStringLiteral("deep link missing id"));
        co_return;
    }
    if (!DownloadInboxClaimStore::isValidHandoffId(id)) {
        warn(QStringLiteral("invalid id"));
        co_return;
    }
    if (m_processed.contains(id))
        co_return;
    // Remembered before the first wait. A second link for the id that arrives while the claim is
    // under way then stops at the check above instead of competing for the file.
    m_processed.remember(id);
    // The handler may be gone when a wait ends, so `life` is tested before a member is used again.
    const Lifetime life(this);
    auto claiming = claimAndRead(id);
    std::optional<DownloadInboxHandling> handling = co_await std::move(claiming);
    // Without a handling there is nothing left to do: claimAndRead() has already logged the reason
    // and, for an unreadable file, answered it.
    if (!life || !handling)
        co_return;
    // The deadline stands in the request itself, so it can be tested only after claim and read. An
    // expired id stays remembered, and a repeated link for it does nothing.
    if (!acceptanceWindowOpen(handling->request(), m_clock->now())) {
        co_await handling->acknowledge(QStringLiteral("rejected"),
                                       QStringLiteral("acceptance_deadline_expired"));
        co_await handling->complete();
        co_return;
    }
    co_await route(std::move(*handling));
}

QCoro::Task<std::optional<DownloadInboxHandling>> DownloadInboxHandler::claimAndRead(QString id) {
    const Lifetime life(this);
    auto claiming = DownloadInboxClaimStore::claimFirst(m_supportFolder, m_logPrefix, m_processId, id);
    std::optional<DownloadInboxClaimed> claimed = co_await std::move(claiming);
    // If the handler is gone, the request is neither answered nor deleted; the claimed file stays
    // where it is.
    if (!life)
        co_return std::nullopt;
    if (claimed) {
        // read() gets a copy of the claim, so the original is still there to move into the
        // handling.
        auto reading = claimed->store.read(claimed->claim);
        Caught<DownloadInboxPayload> request = co_await caught(std::move(reading));
        if (!life)
            co_return std::nullopt;
        if (request.isSuccess())
            co_return DownloadInboxHandling(std::move(claimed->store), std::move(claimed->claim),
                                            std::move(request).dataOrThrow());
        warn(QStringLiteral("inbox read failed for ") + id);
        // The empty object merely fills the place of the request; this handling serves to answer
        // and to delete the file.
        DownloadInboxHandling refused(std::move(claimed->store), std::move(claimed->claim), Json::object());
        co_await refused.acknowledge(QStringLiteral("rejected"), QStringLiteral("payload_read_failed"));
        co_await refused.complete();
        // Forgotten only after the file is deleted, so that a new file under the same id can be
        // taken by a later link. If complete() throws, the id stays remembered.
        if (life)
            m_processed.forget(id);
        co_return std::nullopt;
    }
    // A later link for the id is tried again: the file may not be written yet.
    m_processed.forget(id);
    warn(QStringLiteral("inbox file missing or busy for ") + id);
    co_return std::nullopt;
}

// `request` points into `handling`, so the choice is made before the move and neither `request`
// nor `kind` is used after it. "kind" wins: a request with "kind" set to "file" and a member "v"
// goes to directFile(), while another "kind" falls through to the envelope test.
QCoro::Task<> DownloadInboxHandler::route(DownloadInboxHandling handling) {
    const DownloadInboxPayload& request = handling.request();
    const auto kind = request.find("kind");
    if (kind != request.end() && kind->is_string() && kind->get_ref<const std::string&>() == "file")
        co_await m_routes->directFile(std::move(handling));
    else if (looksLikeEnvelope(request))
        co_await m_routes->envelope(std::move(handling));
    else
        co_await m_routes->legacy(std::move(handling));
}

} // namespace korvel::browser

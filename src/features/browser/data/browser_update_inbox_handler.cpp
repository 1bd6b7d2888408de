#include "features/browser/data/browser_update_inbox_handler.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/url/uri.h"
#include "features/browser/domain/browser_format_error.h"

#include <QRegularExpression>
#include <stdexcept>

namespace korvel::browser {

namespace {

bool textEquals(const DownloadInboxPayload& request, const char* member, const std::string& expected) {
    const auto found = request.find(member);
    return found != request.end() && found->is_string() && found->get_ref<const std::string&>() == expected;
}

bool carriesReleaseVersion(const DownloadInboxPayload& request) {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+(?:-[0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*)?$"));
    const auto found = request.find("version");
    return found != request.end() && found->is_string() && pattern.match(jsonString(*found)).hasMatch();
}

} // namespace

BrowserUpdateInboxHandler::BrowserUpdateInboxHandler(QString supportFolder, QString logPrefix,
                                                     qint64 processId,
                                                     std::shared_ptr<BrowserUpdateTarget> target)
    : m_supportFolder(std::move(supportFolder))
    , m_logPrefix(std::move(logPrefix))
    , m_processId(processId)
    , m_target(std::move(target)) {
    if (!m_target)
        throw std::invalid_argument("BrowserUpdateInboxHandler needs its update target");
}

qint64 BrowserUpdateInboxHandler::requestedSequence(const DownloadInboxPayload& request,
                                                    const QString& handoffId) {
    const auto version = request.find("v");
    const auto sequence = request.find("releaseSequence");
    const bool valid =
        request.is_object() && request.size() == 5 && version != request.end() && version->is_number() &&
        version->get<double>() == 3 && textEquals(request, "id", handoffId.toStdString()) &&
        textEquals(request, "kind", "browserUpdate") && carriesReleaseVersion(request) &&
        sequence != request.end() && sequence->is_number_integer() && sequence->get<qint64>() >= 1 &&
        (sequence->is_number_unsigned() ? sequence->get<std::uint64_t>() <= std::uint64_t(kMaxReleaseSequence)
                                        : sequence->get<qint64>() <= kMaxReleaseSequence);
    if (!valid)
        throw BrowserFormatError(QStringLiteral("browser_update_request_invalid"));
    return sequence->get<qint64>();
}

QCoro::Task<> BrowserUpdateInboxHandler::handle(Uri uri) {
    const QString id = DownloadInboxClaimStore::handoffIdOf(uri);
    if (!DownloadInboxClaimStore::isValidHandoffId(id)) {
        appLogger().warning(m_logPrefix + QStringLiteral(" korvel://browser-update invalid id"));
        co_return;
    }
    if (m_processed.contains(id))
        co_return;
    m_processed.remember(id);
    const Lifetime life(this);
    auto claiming = DownloadInboxClaimStore::claimFirst(m_supportFolder, m_logPrefix, m_processId, id);
    std::optional<DownloadInboxClaimed> claimed = co_await std::move(claiming);
    if (!life)
        co_return;
    if (claimed) {
        co_await act(std::move(claimed->store), std::move(claimed->claim));
        co_return;
    }
    m_processed.forget(id);
    appLogger().warning(m_logPrefix + QStringLiteral(" korvel://browser-update inbox file missing for ") +
                        id);
}

QCoro::Task<> BrowserUpdateInboxHandler::act(DownloadInboxClaimStore store, DownloadInboxClaim claim) {
    const std::shared_ptr<BrowserUpdateTarget> target = m_target;
    const QString failed =
        m_logPrefix + QStringLiteral(" korvel://browser-update request failed for ") + claim.handoffId();
    auto updating = [](DownloadInboxClaimStore& on, DownloadInboxClaim request,
                       std::shared_ptr<BrowserUpdateTarget> to) -> QCoro::Task<> {
        const DownloadInboxPayload payload = co_await on.read(request);
        const qint64 wanted = requestedSequence(payload, request.handoffId());
        to->showBrowser();
        co_await to->refresh();
        const std::optional<qint64> available = to->availableUpdateSequence();
        if (available && *available >= wanted)
            co_await to->install();
    };
    auto running = updating(store, claim, target);
    const Caught<void> outcome = co_await caught(std::move(running));
    if (outcome.isFailure())
        appLogger().warning(failed, LogError(outcome.exceptionOrNull()));
    co_await store.complete(std::move(claim));
}

} // namespace korvel::browser

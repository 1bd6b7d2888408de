/*
 * Drives one transfer session for the dialog: start() opens it, refresh() publishes each report as
 * the new state, and a periodic timer repeats refresh() until a report is finished or a call
 * fails. Both coroutines take a Lifetime on m_shown before they wait and test it afterwards,
 * because dispose() may run in between. They also hold their own reference to the service, so a
 * waiting call does not depend on the member.
 */
#include "features/lan_transfer/presentation/lan_transfer_controller.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"

namespace korvel {

LanTransferController::LanTransferController(std::shared_ptr<LanTransferService> service, QList<qint64> downloadIds,
                                             std::shared_ptr<TimerSource> timers, QObject* parent)
    : StateNotifier(LanTransferUiState{}, parent)
    , m_service(std::move(service))
    , m_downloadIds(std::move(downloadIds))
    , m_timers(std::move(timers)) {}

LanTransferController::~LanTransferController() {
    dispose();
}

// Static, with everything passed in, because the controller may already be destroyed when start()
// resumes; reading a member here could touch freed memory.
bool LanTransferController::stillShown(const Lifetime& life, LanTransferService& service,
                                       const std::optional<LanTransferSessionHandle>& session) {
    if (life)
        return true;
    // The dialog closed meanwhile: a session that started anyway is ended at once.
    if (session)
        detach(service.end(*session), nullptr);
    return false;
}

QCoro::Task<> LanTransferController::start() {
    const Lifetime life(m_shown);
    const auto service = m_service;
    const Caught<LanTransferSessionHandle> started = co_await caught(service->start(m_downloadIds));
    const std::optional<LanTransferSessionHandle> session = started.dataOrNull();
    if (!stillShown(life, *service, session))
        co_return;
    if (errorIs<LanTransferNoSingleNetwork>(started.exceptionOrNull())) {
        fail(kNoSingleNetworkText);
        co_return;
    }
    if (started.isFailure()) {
        failUnexpected(started.exceptionOrNull());
        co_return;
    }
    m_session = session;
    // The first report is fetched before any timer exists, so a session that fails or finishes at
    // once never starts polling.
    co_await refresh();
    if (!life || state().kind != LanTransferUiState::Kind::running || state().report.finished)
        co_return;
    m_poll = m_timers->periodic(kPollInterval, [this, life = Lifetime(m_shown)] {
        if (life)
            detach(refresh(), this);
    });
}

QString LanTransferController::view() const {
    switch (state().kind) {
    case LanTransferUiState::Kind::preparing: return QStringLiteral("preparing");
    case LanTransferUiState::Kind::running: return QStringLiteral("running");
    case LanTransferUiState::Kind::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("preparing");
}

QCoro::Task<> LanTransferController::refresh() {
    const Lifetime life(m_shown);
    if (!m_session || !life)
        co_return;
    const auto service = m_service;
    const Caught<LanTransferState> report = co_await caught(service->status(*m_session));
    if (!life)
        co_return;
    if (report.isFailure()) {
        failUnexpected(report.exceptionOrNull());
        co_return;
    }
    setState(LanTransferUiState::running(report.dataOrThrow()));
    if (report.dataOrThrow().finished)
        m_poll.reset();
}

void LanTransferController::fail(QString message) {
    m_poll.reset();
    if (!m_shown.ended())
        setState(LanTransferUiState::failed(std::move(message)));
}

void LanTransferController::failUnexpected(const std::exception_ptr& error) {
    appLogger().warning(QStringLiteral("[LanTransfer] session failed"), LogError(error));
    fail(AppLocalizations::tr(QStringLiteral("deviceTransfer.failed")));
}

void LanTransferController::dispose() {
    if (m_shown.ended())
        return;
    // Ended before the rest, so a coroutine that resumes later sees a dead Lifetime, and a second
    // call, such as the destructor's after the dialog closed, returns at the test above.
    m_shown.end();
    m_poll.reset();
    // The exchange empties m_session as the handle is taken, so no later call can end the same
    // session again.
    if (m_session)
        detach(m_service->end(*std::exchange(m_session, std::nullopt)), nullptr);
    Q_EMIT disposed();
}

} // namespace korvel

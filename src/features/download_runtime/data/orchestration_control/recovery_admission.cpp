/*
 * Brings a recovered download through slot admission and parks it on the queue when it cannot
 * start yet. A caller takes a token for the row and passes it to admit, which checks it again
 * after its awaits, so an invalidated or stopped recovery neither starts nor parks. The pending
 * record is settled once the attempt is decided, and stays open while the row is parked.
 */
#include "features/download_runtime/data/orchestration_control/recovery_admission.h"

#include "core/errors/app_exception.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/domain/runtime/download_queue_settings.h"
#include "features/download_runtime/domain/runtime/download_queue_store.h"
#include "features/download_runtime/domain/runtime/download_queue_view.h"
#include "features/download_runtime/domain/runtime/queue_selection.h"

namespace korvel {

namespace {

// Runs in the member initializer, so a missing log throws before the object exists.
RecoveryAdmission::Deps checkedAdmissionDeps(RecoveryAdmission::Deps deps) {
    constexpr const char* owner = "RecoveryAdmission";
    requiredPort(deps.queue, owner, "queue");
    requiredPort(deps.pending, owner, "pending recoveries");
    requiredPort(deps.store, owner, "download store");
    requiredPort(deps.slotAdmission, owner, "slot admission");
    requiredPort(deps.settings, owner, "settings");
    requiredPort(deps.list, owner, "downloads list");
    if (!deps.log)
        throw std::invalid_argument("RecoveryAdmission: the log is required");
    return deps;
}

} // namespace

RecoveryAdmission::RecoveryAdmission(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(checkedAdmissionDeps(std::move(deps))) {}

// From here on no token is current, and an admission under way answers false without settling or
// parking.
void RecoveryAdmission::stop() {
    m_running.end();
}

RecoveryAdmission::Token RecoveryAdmission::tokenFor(qint64 id) {
    return m_deps.pending->tokenFor(id);
}

bool RecoveryAdmission::isCurrent(qint64 id, const Token& token) const {
    return !m_running.ended() && m_deps.pending->isCurrent(id, token);
}

// Both steps are needed: the first outdates an admission still running, the second removes one
// already parked.
void RecoveryAdmission::invalidate(qint64 id) {
    m_deps.pending->invalidateRecovery(id);
    m_deps.queue->dropParked(id);
}

// Answers true when the run was started or is parked behind an open gate, and false when it was
// dropped or the gate is closed.
QCoro::Task<Result<bool>> RecoveryAdmission::admit(DownloadEntity row, Replay replay,
                                                   DownloadSlotAdmissionService::StartAction run, Token token) {
    // Unlike `life`, which ends at stop, this follows the object itself.
    const Lifetime object(this);
    const Lifetime life(m_running);
    const qint64 id = row.id;
    const DownloadStatus status = row.status;
    // Local copies keep these alive across the awaits even if this object goes away.
    const std::shared_ptr<DownloadQueueRunner> queue = m_deps.queue;
    const std::shared_ptr<DownloadQueueStore> store = m_deps.store;
    // Tells a real start from an early return in the lambda below, as both can report success.
    const auto started = std::make_shared<bool>(false);
    const auto admitted = [this, object, id, status, run, started, token]() -> QCoro::Task<Result<std::monostate>> {
        if (!object)
            co_return Result<std::monostate>::success({});
        const std::shared_ptr<DownloadQueueStore> rows = m_deps.store;
        // The row may have changed while the slot was awaited: one admitted as paused that is
        // downloading by now is not started again.
        const Result<DownloadEntity> again = co_await rows->getDownloadById(id);
        if (!object || !isCurrent(id, token) || m_deps.queue->gateClosed(id) || again.isFailure() ||
            again.dataOrNull()->status != status)
            co_return Result<std::monostate>::success({});
        *started = true;
        co_return co_await run();
    };
    const std::shared_ptr<const DownloadQueueSettings> settings = m_deps.settings;
    const auto limit = [life, settings]() {
        return !life ? 1 : effectiveMaxConcurrent(settings->maxConcurrentDownloads());
    };
    const std::shared_ptr<DownloadSlotAdmissionService> slots = m_deps.slotAdmission;
    const Result<bool> result = co_await slots->runIfSlotAvailable(row, limit, m_deps.list->rows(), admitted);
    if (!life)
        co_return Result<bool>::success(false);
    const bool heldForUpdate = result.isFailure() && AppExceptionX::isHeldForUpdate(result.exceptionOrNull());
    if (result.isFailure() && !heldForUpdate) {
        // An outdated token must not settle what may be a newer recovery of the same row.
        if (isCurrent(id, token))
            m_deps.pending->settle(id);
        co_return Result<bool>::failure(result.exceptionOrNull());
    }
    if (!isCurrent(id, token))
        co_return Result<bool>::success(false);
    // Settled if it ran, or if a slot was granted with the gate open but the recheck declined the
    // row; the latter answers false.
    if (!heldForUpdate && (*started || (*result.dataOrNull() && !queue->gateClosed(id)))) {
        m_deps.pending->settle(id);
        co_return Result<bool>::success(*started);
    }
    // No free slot, the gate closed meanwhile or an update holds the start:
    // parked while the row keeps its status; the queue replays it when a
    // slot frees.
    const Result<DownloadEntity> again = co_await store->getDownloadById(id);
    if (!object || !isCurrent(id, token) || again.isFailure() || again.dataOrNull()->status != status)
        co_return Result<bool>::success(false);
    queue->park(id, status, std::move(replay));
    m_deps.log(LogLevel::warning,
               QStringLiteral("Recovery for ") + QString::number(id) + QStringLiteral(" is waiting for download admission."));
    // A held start gets its own kick; the other parked cases are left to the queue.
    if (heldForUpdate && !queue->gateClosed(id))
        queue->kick(std::chrono::milliseconds(100));
    co_return Result<bool>::success(!queue->gateClosed(id));
}

} // namespace korvel

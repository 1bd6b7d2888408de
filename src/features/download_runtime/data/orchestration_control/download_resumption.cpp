/*
 * Takes a resume request for one row and sends it down the path that fits who runs the row: the
 * queue, the daemon or a recovery admission. `resume` reads ownership, the row and the vault gate
 * in turn, picks its branch from those, and then settles the answer in a tail the branches share.
 * A recovery that has to wait gets a replay that calls `resume` again from the top. Every await in
 * it is followed by a look at the lifetime before the object's own ports are used again, which is
 * how `stop` reaches calls already running.
 */
#include "features/download_runtime/data/orchestration_control/download_resumption.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/services/work_admission/process_admission_lease.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/data/download_store/vault_routing_gate.h"
#include "features/download_runtime/data/orchestration_control/download_start_now.h"
#include "features/download_runtime/data/orchestration_control/retry_dispatch.h"
#include "features/download_runtime/domain/runtime/download_queue_settings.h"
#include "features/download_runtime/domain/runtime/download_queue_store.h"
#include "features/download_runtime/domain/runtime/download_queue_view.h"
#include "features/download_runtime/domain/runtime/download_resume_command.h"
#include "features/download_runtime/domain/runtime/user_text.h"

namespace korvel {

namespace {

// Runs inside the member initialiser, so a missing port throws before a `DownloadResumption`
// exists and the methods can use their ports without null checks.
DownloadResumption::Deps checkedResumptionDeps(DownloadResumption::Deps deps) {
    constexpr const char* owner = "DownloadResumption";
    requiredPort(deps.queue, owner, "queue");
    requiredPort(deps.admission, owner, "recovery admission");
    requiredPort(deps.retries, owner, "retry dispatch");
    requiredPort(deps.store, owner, "download store");
    requiredPort(deps.commands, owner, "resume command");
    requiredPort(deps.vaultGate, owner, "vault gate");
    requiredPort(deps.workGate, owner, "work admission gate");
    requiredPort(deps.startNow, owner, "start-now");
    requiredPort(deps.settings, owner, "settings");
    requiredPort(deps.list, owner, "downloads list");
    // `logLine` calls the log without testing it, so an empty one is refused here.
    if (!deps.log)
        throw std::invalid_argument("DownloadResumption: the log is required");
    return deps;
}

} // namespace

DownloadResumption::DownloadResumption(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(checkedResumptionDeps(std::move(deps))) {}

// Cancels no await in progress: a running `resume` notices when it next wakes and tests `life`.
void DownloadResumption::stop() {
    m_running.end();
}

void DownloadResumption::logLine(LogLevel level, const QString& line) const {
    m_deps.log(level, line);
}

// `accepted` says the resume went through; `answer` says whether the row is really on its way.
// They differ when the row was accepted but still waits behind a closed gate.
QCoro::Task<DownloadResumption::Outcome> DownloadResumption::resume(qint64 id) {
    // Unlike `life`, which ends at stop, this follows the object itself.
    const Lifetime object(this);
    const Lifetime life(m_running);
    // The coroutine keeps its own reference to each port it awaits or needs later, so a port
    // outlives the suspension even if this object does not.
    const std::shared_ptr<DownloadQueueRunner> queue = m_deps.queue;
    if (!life)
        co_return Outcome{};
    // A parked row already has a replay waiting, so it is not admitted a second time. The caller
    // learns only whether the gate is open for this id.
    if (queue->isParked(id)) {
        const bool open = !queue->gateClosed(id);
        co_return Outcome{.accepted = false, .answer = open};
    }
    const std::shared_ptr<RecoveryAdmission> admission = m_deps.admission;
    // Taken before the first suspension and handed to `admit` much later, so it stands for the
    // moment of the request, not that of the admission.
    const RecoveryAdmission::Token token = admission->tokenFor(id);
    const std::shared_ptr<DownloadQueueStore> store = m_deps.store;
    const std::shared_ptr<DownloadResumeCommand> commands = m_deps.commands;
    const Result<bool> owned = co_await store->isDaemonOwned(id);
    if (!life)
        co_return Outcome{};
    if (owned.isFailure()) {
        m_deps.list->showError(userTextOf(owned.exceptionOrNull()));
        co_return Outcome{};
    }
    const bool daemonOwned = owned.dataOrNull().value_or(false);
    const Result<DownloadEntity> read = co_await store->getDownloadById(id);
    if (!life || read.isFailure())
        co_return Outcome{};
    const DownloadEntity row = *read.dataOrNull();
    const std::shared_ptr<VaultRoutingGate> vaultGate = m_deps.vaultGate;
    const bool vaultAllowed = co_await vaultGate->allowsDispatch(row, daemonOwned);
    if (!life || !vaultAllowed)
        co_return Outcome{};
    const bool queued = row.status == DownloadStatus::queued || row.status == DownloadStatus::pending;

    // Starts as success because the queued branch dispatches nothing and the daemon branch only
    // overwrites it on failure.
    Result<bool> result = Result<bool>::success(true);
    if (!daemonOwned && queued) {
        // The queue starts the row; this only checks the gate would let it.
        if (!m_deps.workGate->tryAcquireWork(id))
            co_return Outcome{};
    } else if (daemonOwned) {
        const Result<std::monostate> resumed = co_await commands->resume(id);
        if (resumed.isFailure())
            result = Result<bool>::failure(resumed.exceptionOrNull());
    } else {
        // May run long after this call has returned, so it tests the object before touching
        // `this`. Nothing captured is read after its await.
        const RecoveryAdmission::Replay replay = [this, object, id]() -> QCoro::Task<bool> {
            if (!object)
                co_return false;
            const Outcome replayed = co_await resume(id);
            co_return replayed.answer;
        };
        const auto run = [commands, id]() { return commands->resume(id); };
        result = co_await admission->admit(row, replay, run, token);
    }
    if (!life)
        co_return Outcome{};
    if (result.isFailure()) {
        logLine(LogLevel::error, QStringLiteral("Failed to resume download ") + QString::number(id) +
                                     QStringLiteral(": ") + LogError(result.exceptionOrNull()).text());
        m_deps.list->showError(userTextOf(result.exceptionOrNull()));
        co_return Outcome{};
    }
    // A success carrying false is no error: it is refused without a message.
    if (!*result.dataOrNull())
        co_return Outcome{};
    logLine(LogLevel::info, QStringLiteral("Download ") + QString::number(id) + QStringLiteral(" resume accepted"));
    // True lets the start go on while the gate is closed. Its outcome is dropped, so the resume
    // still counts as accepted if the start is refused or has to wait.
    if (!daemonOwned && !m_deps.settings->autoStartDownloads()) {
        const std::shared_ptr<DownloadStartNow> startNow = m_deps.startNow;
        co_await startNow->start(id, true);
        if (!life)
            co_return Outcome{};
    }
    if (daemonOwned || !queue->gateClosed(id))
        co_return Outcome{.accepted = true, .answer = true};
    // The gate is closed for this row, so its status decides. A row now downloading gives true,
    // one still queued or pending gives false, and so does a failed read.
    const Result<DownloadEntity> after = co_await store->getDownloadById(id);
    co_return Outcome{.accepted = true,
                      .answer = after.isSuccess() && after.dataOrNull()->status != DownloadStatus::queued &&
                                after.dataOrNull()->status != DownloadStatus::pending};
}

// Goes through the retry path without using up a retry attempt or waiting for a backoff. Nothing
// of this object is used after the await, so one check at the start is enough.
QCoro::Task<bool> DownloadResumption::resumeDeferredLive(qint64 id) {
    if (m_running.ended())
        co_return false;
    RetryRequest request;
    request.launch.consumeRetryAttempt = false;
    request.applyBackoff = false;
    const std::shared_ptr<RetryDispatch> retries = m_deps.retries;
    co_return co_await retries->retry(id, request);
}

} // namespace korvel

#include "features/downloads/presentation/download_item_commands.h"

#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_runtime/domain/runtime/dispatch_gate.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/domain/runtime/download_slot_admission_service.h"
#include "features/downloads/domain/state/note_text.h"
#include "features/downloads/domain/state/queue_selection.h"
#include "features/download_model/domain/entities/status_families.h"
#include "features/downloads/presentation/download_queue_runner.h"
#include "features/downloads/presentation/retry_runner.h"

namespace korvel {

namespace {

const UserText startHeldForUpdate{QStringLiteral("downloads.startHeldForUpdate"),
                             QStringLiteral("Downloads will start after the update finishes."),
                             {}};
const UserText notOnWifi{
    QStringLiteral("wifiOnly.notOnWifi"), QStringLiteral("Wi-Fi-only mode requires a Wi-Fi connection."), {}};

} // namespace

DownloadItemCommands::DownloadItemCommands(Deps deps, DownloadQueueRunner& queue, RetryRunner& retries,
                                           DispatchGate& dispatchGate, Host& host, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_queue(queue)
    , m_retries(retries)
    , m_dispatchGate(dispatchGate)
    , m_host(host) {}

void DownloadItemCommands::stop() {
    m_running.end();
}

void DownloadItemCommands::logLine(LogLevel level, const QString& line) const {
    if (m_deps.log)
        m_deps.log(level, line);
}

StartNowOutcome DownloadItemCommands::refuseStart(UserText text) {
    if (!m_running.ended())
        m_host.showError(std::move(text));
    return StartNowOutcome::refused;
}

QCoro::Task<StartNowOutcome> DownloadItemCommands::startNow(qint64 id, bool retainWhileBlocked) {
    const Lifetime life(m_running);
    if (m_queue.gateClosed() && !retainWhileBlocked)
        co_return refuseStart(startHeldForUpdate);
    const Result<DownloadEntity> read = co_await m_deps.store->getDownloadById(id);
    if (!life || read.isFailure())
        co_return StartNowOutcome::accepted;
    const DownloadEntity row = *read.dataOrNull();
    const Result<bool> owned = co_await m_deps.store->isDaemonOwned(id);
    if (!life)
        co_return StartNowOutcome::accepted;
    if (owned.isFailure())
        co_return refuseStart(userTextOf(owned.exceptionOrNull()));
    if (*owned.dataOrNull()) {
        logLine(LogLevel::info, QStringLiteral("[QZD] Start-now ignored for daemon-owned download ") +
                                    QString::number(id) +
                                    QStringLiteral("; the daemon scheduler already owns dispatch."));
        co_return StartNowOutcome::accepted;
    }
    if (row.status != DownloadStatus::queued && row.status != DownloadStatus::pending) {
        logLine(LogLevel::info, QStringLiteral("▶️ [Queue] Start-now ignored, download ") +
                                    QString::number(id) + QStringLiteral(" is already ") +
                                    toString(row.status));
        co_return StartNowOutcome::accepted;
    }
    const bool vaultAllowed = co_await m_dispatchGate.allowsDispatch(row);
    if (!life)
        co_return StartNowOutcome::accepted;
    if (!vaultAllowed)
        co_return refuseStart(UserText{QStringLiteral("downloads.startNeedsVaultUnlock"),
                                       QStringLiteral("Unlock the vault to start this download."),
                                       {}});
    const int limit = effectiveMaxConcurrent(m_deps.settings().maxConcurrentDownloads);
    logLine(LogLevel::info, QStringLiteral("▶️ [Queue] Start requested: ") + row.filename);
    m_queue.clearQueuedStartError(id);
    m_queue.startWhenSlotFree(id);
    co_await m_queue.process();
    if (!life)
        co_return StartNowOutcome::accepted;
    const Result<DownloadEntity> again = co_await m_deps.store->getDownloadById(id);
    if (!life)
        co_return StartNowOutcome::accepted;
    if (again.isSuccess() && (again.dataOrNull()->status == DownloadStatus::queued ||
                              again.dataOrNull()->status == DownloadStatus::pending))
        co_return co_await explainQueuedStart(*again.dataOrNull(), limit);
    m_queue.forgetStartRequest(id);
    co_return StartNowOutcome::accepted;
}

QCoro::Task<StartNowOutcome> DownloadItemCommands::explainQueuedStart(DownloadEntity row, int limit) {
    const Lifetime life(this);
    if (const std::optional<UserText> reason = m_queue.queuedStartError(row.id)) {
        m_queue.clearQueuedStartError(row.id);
        co_return refuseStart(*reason);
    }
    if (m_queue.gateClosed())
        co_return refuseStart(startHeldForUpdate);
    if (m_deps.dispatchGuard) {
        const bool allowed = co_await m_deps.dispatchGuard->allowsDispatch();
        if (!life)
            co_return StartNowOutcome::refused;
        if (!allowed)
            co_return refuseStart(notOnWifi);
    }
    const QString key = PlatformDetector::circuitKey(row.url);
    if (m_deps.breaker && m_deps.breaker->getState(key) == CircuitBreakerState::open) {
        const QString seconds = QString::number(m_deps.breaker->getRemainingCooldownSeconds(key));
        co_return refuseStart(
            UserText{QStringLiteral("downloads.circuitBreakerOpen"),
                     QStringLiteral("Too many failures from this site. Try again in %1 s.").arg(seconds),
                     {{QStringLiteral("platform"), VideoPlatformX::properName(key, key)},
                      {QStringLiteral("seconds"), seconds}}});
    }
    const auto othersActive = std::count_if(
        m_host.downloads().cbegin(), m_host.downloads().cend(), [&row](const DownloadEntity& other) {
            return other.id != row.id && DownloadStatusFamily::occupiesSlot(other.status);
        });
    if (othersActive < limit) {
        const bool full = co_await m_deps.slotAdmission->isFull(row, m_host.downloads(), limit);
        if (!life)
            co_return StartNowOutcome::refused;
        if (!full)
            co_return StartNowOutcome::accepted;
    }
    logLine(LogLevel::warning, QStringLiteral("⏳ [Queue] Start request for ") + row.filename +
                                   QStringLiteral(" is waiting for a slot (limit=") + QString::number(limit) +
                                   QStringLiteral(")."));
    co_return StartNowOutcome::waitingForSlot;
}

bool DownloadItemCommands::withdrawWaitingResume(qint64 id) {
    if (m_queue.parkedStatus(id) != DownloadStatus::paused)
        return false;
    m_retries.invalidateRecovery(id);
    m_queue.forgetStartRequest(id);
    return true;
}

QCoro::Task<bool> DownloadItemCommands::setPriority(qint64 id, DownloadPriority priority) {
    const Lifetime life(m_running);
    const int wanted = DownloadPriorityX::value(priority);
    const auto indexOf = [this](qint64 rowId) {
        const auto& rows = m_host.downloads();
        const auto found = std::find_if(rows.cbegin(), rows.cend(),
                                        [rowId](const DownloadEntity& row) { return row.id == rowId; });
        return found == rows.cend() ? qsizetype(-1) : qsizetype(found - rows.cbegin());
    };
    const qsizetype at = indexOf(id);
    if (at < 0)
        co_return false;
    const int previous = m_host.downloads()[at].priority;
    DownloadRecords optimistic = m_host.downloads();
    DownloadEntity raised = optimistic[at];
    raised.priority = wanted;
    optimistic.replace(at, std::move(raised));
    m_host.publish({.downloads = optimistic});
    const Result<std::monostate> stored = co_await m_deps.store->updatePriority(id, wanted);
    if (!life)
        co_return false;
    if (stored.isSuccess())
        co_return indexOf(id) >= 0;
    const qsizetype now = indexOf(id);
    if (now >= 0 && m_host.downloads()[now].priority == wanted) {
        DownloadRecords restored = m_host.downloads();
        DownloadEntity back = restored[now];
        back.priority = previous;
        restored.replace(now, std::move(back));
        m_host.publishKeepingError({.downloads = restored});
    }
    logLine(LogLevel::error, QStringLiteral("Failed to persist priority update: ") +
                                 LogError(stored.exceptionOrNull()).text());
    co_return false;
}

QString DownloadItemCommands::cutNote(const QString& text) {
    QString note = capNoteText(text);
    while (!note.isEmpty() && note.back().isSpace())
        note.chop(1);
    return note;
}

QCoro::Task<Result<std::monostate>> DownloadItemCommands::saveUserNote(qint64 id, QString text) {
    const Lifetime life(this);
    const auto store = m_deps.store;
    const Result<std::monostate> saved = co_await store->saveUserNote(id, cutNote(text));
    if (life) {
        logLine(saved.isSuccess() ? LogLevel::info : LogLevel::error,
                (saved.isSuccess() ? QStringLiteral("Note saved for download ")
                                   : QStringLiteral("Failed to save note for download ")) +
                    QString::number(id));
    }
    co_return saved;
}

} // namespace korvel

/*
 * Counts the rows that hold a slot and lets a download go ahead while that count is below the
 * limit. Each public operation first enters `m_chain` and keeps its turn until it returns, so the
 * count and the write or start that follows are one step to the other callers. They differ when
 * the rows cannot be read: `prepare` queues the download, `runIfSlotAvailable` starts nothing and
 * `isFull` answers false.
 */
#include "features/download_runtime/data/orchestration_control/download_slot_admission_service.h"
#include "features/download_model/domain/entities/status_families.h"

#include <algorithm>

namespace korvel {

DownloadSlotAdmissionService::DownloadSlotAdmissionService(std::shared_ptr<DownloadRows> repository,
                                                           ReleasedNetworkSlot releasedNetworkSlot, RuntimeLog log)
    : m_repository(std::move(repository))
    , m_releasedNetworkSlot(std::move(releasedNetworkSlot))
    , m_log(std::move(log))
{
}

// The row being admitted is left out so that it cannot block itself. With a limit of 3, two other
// active rows and this row already marked downloading, the count is 2 and it may go ahead.
int DownloadSlotAdmissionService::activeCount(const DownloadRecords& rows, qint64 admittedId) const
{
    return int(std::count_if(rows.begin(), rows.end(), [&](const DownloadEntity& row) {
        return row.id != admittedId && !(m_releasedNetworkSlot && m_releasedNetworkSlot(row.id))
            && DownloadStatusFamily::occupiesSlot(row.status);
    }));
}

// The fallback serves both a failed result and an exception. An empty return means the occupied
// slots are unknown, not that there are none.
QCoro::Task<std::optional<DownloadRecords>>
DownloadSlotAdmissionService::loadCandidates(std::optional<DownloadRecords> fallback)
{
    try {
        auto listing = m_repository->getAllDownloads();
        Result<QList<DownloadEntity>> rows = co_await std::move(listing);
        if (rows.isSuccess())
            co_return DownloadRecords(std::move(rows).dataOrThrow());
    } catch (...) {
        if (m_log)
            m_log(LogLevel::debug,
                  QStringLiteral("[Queue] Slot inspection threw: ") + errorText(std::current_exception()));
    }
    co_return fallback;
}

QCoro::Task<Result<DownloadEntity>> DownloadSlotAdmissionService::prepare(DownloadEntity download, int limit)
{
    // Keeps the service alive across the awaits, so it must be owned by a `shared_ptr`. Declared
    // before `turn`, it is also destroyed after it.
    const auto self = shared_from_this();
    // A limit of 0 or less counts as 1, so one download can still run.
    const int effectiveLimit = std::max(1, limit);
    auto entry = m_chain.enter();
    const auto turn = co_await std::move(entry);

    auto loading = loadCandidates(std::nullopt);
    const auto rows = co_await std::move(loading);
    DownloadStatus chosen = DownloadStatus::queued;
    if (!rows) {
        if (m_log)
            m_log(LogLevel::warning, QStringLiteral("[Queue] Could not inspect occupied slots; keeping download %1 queued.")
                                         .arg(download.id));
    } else if (activeCount(*rows, download.id) < effectiveLimit) {
        chosen = DownloadStatus::downloading;
    }
    auto writing = m_repository->updateDownloadStatus(download.id, chosen);
    const Result<std::monostate> written = co_await std::move(writing);
    if (written.isFailure())
        co_return Result<DownloadEntity>::failure(written.exceptionOrNull());
    // Changed only after the write succeeded, so the returned row matches the store.
    download.status = chosen;
    co_return Result<DownloadEntity>::success(download);
}

QCoro::Task<Result<bool>> DownloadSlotAdmissionService::runIfSlotAvailable(
    DownloadEntity download, std::function<int()> limit, std::optional<DownloadRecords> fallback,
    StartAction start, std::function<bool()> canStart)
{
    const auto self = shared_from_this();
    auto entry = m_chain.enter();
    const auto turn = co_await std::move(entry);

    auto loading = loadCandidates(std::move(fallback));
    const auto rows = co_await std::move(loading);
    if (!rows)
        co_return Result<bool>::success(false);
    const int active = activeCount(*rows, download.id);
    // The limit is a function and is asked after the wait for the turn, so a setting changed
    // meanwhile counts.
    if (active >= std::max(1, limit()))
        co_return Result<bool>::success(false);
    // No await lies between this last check and `start()`, so the caller's condition is as fresh
    // as it can be.
    if (canStart && !canStart())
        co_return Result<bool>::success(false);
    // Awaited inside the turn: the next admission must see what the start wrote.
    auto starting = start();
    const Result<std::monostate> started = co_await std::move(starting);
    if (started.isFailure())
        co_return Result<bool>::failure(started.exceptionOrNull());
    co_return Result<bool>::success(true);
}

// The answer is a snapshot: the turn ends on return, and another admission may take the slot right
// after.
QCoro::Task<bool> DownloadSlotAdmissionService::isFull(DownloadEntity download,
                                                       std::optional<DownloadRecords> fallback, int limit)
{
    const auto self = shared_from_this();
    auto entry = m_chain.enter();
    const auto turn = co_await std::move(entry);
    auto loading = loadCandidates(std::move(fallback));
    const auto rows = co_await std::move(loading);
    if (!rows)
        co_return false;
    co_return activeCount(*rows, download.id) >= std::max(1, limit);
}

} // namespace korvel

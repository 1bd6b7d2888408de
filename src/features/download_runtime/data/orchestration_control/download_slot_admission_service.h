#pragma once

#include "core/network/async_queue.h"
#include "features/download_runtime/domain/runtime/download_rows.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// Decides whether a download may become active now or must wait, given how
// many rows occupy a slot. Admissions run one at a time in call order, so two
// starts never both take the last free slot.
class DownloadSlotAdmissionService final : public std::enable_shared_from_this<DownloadSlotAdmissionService> {
public:
    using ReleasedNetworkSlot = std::function<bool(qint64 downloadId)>;
    using StartAction = std::function<QCoro::Task<Result<std::monostate>>()>;

    DownloadSlotAdmissionService(std::shared_ptr<DownloadRows> repository, ReleasedNetworkSlot releasedNetworkSlot,
                                 RuntimeLog log = {});

    // Writes downloading when a slot is free, queued otherwise.
    QCoro::Task<Result<DownloadEntity>> prepare(DownloadEntity download, int limit);
    QCoro::Task<Result<bool>> runIfSlotAvailable(DownloadEntity download, std::function<int()> limit,
                                                 std::optional<DownloadRecords> fallback, StartAction start,
                                                 std::function<bool()> canStart = {});
    QCoro::Task<bool> isFull(DownloadEntity download, std::optional<DownloadRecords> fallback, int limit);

private:
    QCoro::Task<std::optional<DownloadRecords>> loadCandidates(std::optional<DownloadRecords> fallback);
    int activeCount(const DownloadRecords& rows, qint64 admittedId) const;

    std::shared_ptr<DownloadRows> m_repository;
    ReleasedNetworkSlot m_releasedNetworkSlot;
    RuntimeLog m_log;
    AsyncQueue m_chain;
};

} // namespace korvel

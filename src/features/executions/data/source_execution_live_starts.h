#pragma once

#include "core/platform/clock.h"
#include "features/download_runtime/domain/runtime/live_start_records.h"

#include <memory>

namespace korvel {

class SourceExecutionRepository;

// The download runs' live starts, kept on the source executions' rows: a
// started stream queues its execution's notice, a stream that had not
// begun puts its item back under the live watch. The process's runs get
// one over the executions' repository and clock.
class SourceExecutionLiveStarts final : public LiveStartRecords {
public:
    SourceExecutionLiveStarts(std::shared_ptr<SourceExecutionRepository> repository,
                              std::shared_ptr<const Clock> clock);

    // A start that cannot be written passes its error on, so the run tries
    // again at its next sample.
    QCoro::Task<bool> markStarted(qint64 downloadId) override;
    // A return that cannot be written is logged and answered as not made.
    QCoro::Task<bool> requeueDeferred(qint64 downloadId) override;

private:
    std::shared_ptr<SourceExecutionRepository> m_repository;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace korvel

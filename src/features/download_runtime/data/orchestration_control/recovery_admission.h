#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/download_runtime/data/orchestration_control/download_queue_runner.h"
#include "features/download_runtime/data/orchestration_control/download_slot_admission_service.h"
#include "features/download_runtime/domain/runtime/pending_recoveries.h"
#include "features/download_runtime/domain/runtime/recovery_invalidation.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace korvel {

class DownloadQueueSettings;
class DownloadQueueStore;
class DownloadQueueView;

// The start of a row's resume or retry through a download slot: it runs at
// once when a slot is free and is otherwise parked with the queue while the
// row keeps its status. Each row's newest request holds its recovery token;
// a step holding an older one stops at its next check.
class RecoveryAdmission final : public QObject, public RecoveryInvalidation {
    Q_OBJECT

public:
    using Replay = DownloadQueueRunner::Replay;
    using Token = PendingRecoveries::Token;

    // All required: a missing one throws std::invalid_argument naming it.
    struct Deps {
        std::shared_ptr<DownloadQueueRunner> queue;
        // The container's record of the recoveries under way.
        std::shared_ptr<PendingRecoveries> pending;
        std::shared_ptr<DownloadQueueStore> store;
        std::shared_ptr<DownloadSlotAdmissionService> slotAdmission;
        std::shared_ptr<const DownloadQueueSettings> settings;
        // The list whose rows count the downloads that hold a slot.
        std::shared_ptr<DownloadQueueView> list;
        RuntimeLog log;
    };

    explicit RecoveryAdmission(Deps deps, QObject* parent = nullptr);

    // No more admissions; running ones answer not started at their next step.
    void stop();

    Token tokenFor(qint64 id);
    bool isCurrent(qint64 id, const Token& token) const;
    void invalidate(qint64 id) override;
    // Runs the recovery when a slot is free; otherwise parks the replay
    // while the row keeps its status. True when started or parked.
    QCoro::Task<Result<bool>> admit(DownloadEntity row, Replay replay, DownloadSlotAdmissionService::StartAction run,
                                    Token token);

private:
    Deps m_deps;
    LifetimeScope m_running;
};

} // namespace korvel

#pragma once

#include "features/download_model/domain/services/runtime_log.h"
#include "features/download_runtime/data/orchestration_control/recovery_admission.h"
#include "features/download_runtime/domain/runtime/download_resumer.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace korvel {

class DownloadQueueSettings;
class DownloadQueueStore;
class DownloadQueueView;
class DownloadResumeCommand;
class DownloadStartNow;
class ProcessWorkAdmissionGate;
class RetryDispatch;
class VaultRoutingGate;

// The resume of a paused, queued or daemon-owned row, and the start of a live
// download a playlist run deferred. A resume parked for a slot answers
// whether the queue is open; a queued row is left to the queue once the work
// gate would let it run, and started at once when the queue does not start
// rows on its own; the daemon resumes its own rows; any other row resumes
// through a download slot. The list the queue works for reads why a resume
// failed. It asks nothing of the screens, so it works before any list is shown.
class DownloadResumption final : public QObject, public DownloadResumer {
    Q_OBJECT

public:
    // All required: a missing one throws std::invalid_argument naming it.
    struct Deps {
        std::shared_ptr<DownloadQueueRunner> queue;
        std::shared_ptr<RecoveryAdmission> admission;
        std::shared_ptr<RetryDispatch> retries;
        std::shared_ptr<DownloadQueueStore> store;
        std::shared_ptr<DownloadResumeCommand> commands;
        std::shared_ptr<VaultRoutingGate> vaultGate;
        std::shared_ptr<ProcessWorkAdmissionGate> workGate;
        std::shared_ptr<DownloadStartNow> startNow;
        std::shared_ptr<const DownloadQueueSettings> settings;
        std::shared_ptr<DownloadQueueView> list;
        RuntimeLog log;
    };

    explicit DownloadResumption(Deps deps, QObject* parent = nullptr);

    // No more resumes; running ones answer refused at their next step.
    void stop();

    QCoro::Task<Outcome> resume(qint64 id) override;
    QCoro::Task<bool> resumeDeferredLive(qint64 id) override;

private:
    void logLine(LogLevel level, const QString& line) const;

    Deps m_deps;
    LifetimeScope m_running;
};

} // namespace korvel

#pragma once

#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/download_runtime/domain/runtime/download_queue_store.h"
#include "features/download_runtime/domain/runtime/start_now_requests.h"
#include "features/download_runtime/domain/runtime/user_text.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace korvel {

class CircuitBreakerService;
class DispatchGate;
class DownloadDispatchGuard;
class DownloadQueueRunner;
class DownloadQueueSettings;
class DownloadQueueView;
class DownloadSlotAdmissionService;

// A user's start of a queued or pending row ahead of the queue order: the
// queue starts it as soon as a slot frees, and the user reads why it cannot
// start when it cannot.
class DownloadStartNow final : public QObject, public StartNowRequests {
    Q_OBJECT

public:
    struct Deps {
        // Required: the queue that starts the row, its settings and dispatch
        // gate, and the list where the user reads why a start did not happen.
        std::shared_ptr<DownloadQueueRunner> queue;
        std::shared_ptr<const DownloadQueueSettings> settings;
        std::shared_ptr<DispatchGate> dispatchGate;
        std::shared_ptr<DownloadQueueView> view;
        std::shared_ptr<DownloadQueueStore> store;
        std::shared_ptr<DownloadSlotAdmissionService> slotAdmission;
        std::shared_ptr<CircuitBreakerService> breaker;
        std::shared_ptr<DownloadDispatchGuard> dispatchGuard;
        RuntimeLog log;
    };

    explicit DownloadStartNow(Deps deps, QObject* parent = nullptr);

    // Running starts stop at their next step and show nothing more.
    void stop();

    QCoro::Task<StartNowOutcome> start(qint64 id, bool retainWhileBlocked = false) override;

private:
    QCoro::Task<StartNowOutcome> explainQueuedStart(DownloadEntity row, int limit);
    StartNowOutcome refuseStart(UserText text);
    void logLine(LogLevel level, const QString& line) const;

    Deps m_deps;
    DownloadQueueRunner& m_queue;
    const DownloadQueueSettings& m_settings;
    DispatchGate& m_dispatchGate;
    DownloadQueueView& m_view;
    LifetimeScope m_running;
};

} // namespace korvel

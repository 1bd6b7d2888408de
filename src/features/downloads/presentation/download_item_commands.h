#pragma once

#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/downloads/presentation/downloads_notifier_ports.h"
#include "features/downloads/presentation/downloads_state.h"
#include "features/downloads/presentation/downloads_view.h"
#include "features/settings/domain/settings_state.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

namespace korvel {

class CircuitBreakerService;
class DispatchGate;
class DownloadDispatchGuard;
class DownloadQueueRunner;
class DownloadSlotAdmissionService;
class RetryRunner;

// The answer to a user's start-now request.
enum class StartNowOutcome { accepted, waitingForSlot, refused };

// The commands on one download that the list, its cards and menus call:
// start now with the reason it cannot, withdrawing a resume that waits for a
// slot, the priority shown before it is stored, and the user's note.
class DownloadItemCommands final : public QObject {
    Q_OBJECT

public:
    // The downloads view the commands work for.
    class Host : public DownloadsView {
    public:
        virtual void publish(DownloadsState::Change change) = 0;
        virtual void publishKeepingError(DownloadsState::Change change) = 0;
    };

    struct Deps {
        std::shared_ptr<DownloadQueueStore> store;
        std::shared_ptr<DownloadSlotAdmissionService> slotAdmission;
        std::shared_ptr<CircuitBreakerService> breaker;
        std::shared_ptr<DownloadDispatchGuard> dispatchGuard;
        std::function<SettingsState()> settings;
        RuntimeLog log;
    };

    // The queue, the retries, the dispatch gate and the host outlive this object.
    DownloadItemCommands(Deps deps, DownloadQueueRunner& queue, RetryRunner& retries, DispatchGate& dispatchGate,
                         Host& host, QObject* parent = nullptr);

    // Running commands stop at their next step and show nothing more.
    void stop();

    // Starts a queued or pending row ahead of the queue order. A resume
    // keeps its start request while an update holds the queue.
    QCoro::Task<StartNowOutcome> startNow(qint64 id, bool retainWhileBlocked = false);
    // Cancels a resume that waits for a slot; the row stays paused.
    bool withdrawWaitingResume(qint64 id);
    QCoro::Task<bool> setPriority(qint64 id, DownloadPriority priority);
    QCoro::Task<Result<std::monostate>> saveUserNote(qint64 id, QString text);

    // A note of at most 200 UTF-16 units, never ending in half a surrogate
    // pair, without trailing white space.
    static QString cutNote(const QString& text);

private:
    QCoro::Task<StartNowOutcome> explainQueuedStart(DownloadEntity row, int limit);
    StartNowOutcome refuseStart(UserText text);
    void logLine(LogLevel level, const QString& line) const;

    Deps m_deps;
    DownloadQueueRunner& m_queue;
    RetryRunner& m_retries;
    DispatchGate& m_dispatchGate;
    Host& m_host;
    LifetimeScope m_running;
};

} // namespace korvel

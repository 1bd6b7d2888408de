#pragma once

#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/download_runtime/domain/runtime/download_queue_store.h"
#include "features/downloads/presentation/downloads_state.h"
#include "features/downloads/presentation/downloads_view.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

namespace korvel {

class DownloadQueueControl;
class RetryRunner;

// The commands on one download that the list, its cards and menus call:
// withdrawing a resume that waits for a slot, the priority shown before it is
// stored, and the user's note.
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
        // Required: the container's queue.
        std::shared_ptr<DownloadQueueControl> queue;
        std::shared_ptr<DownloadQueueStore> store;
        RuntimeLog log;
    };

    // The retries and the host outlive this object.
    DownloadItemCommands(Deps deps, RetryRunner& retries, Host& host, QObject* parent = nullptr);

    // Running commands stop at their next step and show nothing more.
    void stop();

    // Cancels a resume that waits for a slot; the row stays paused.
    bool withdrawWaitingResume(qint64 id);
    QCoro::Task<bool> setPriority(qint64 id, DownloadPriority priority);
    QCoro::Task<Result<std::monostate>> saveUserNote(qint64 id, QString text);

    // A note of at most 200 UTF-16 units, never ending in half a surrogate
    // pair, without trailing white space.
    static QString cutNote(const QString& text);

private:
    void logLine(LogLevel level, const QString& line) const;

    Deps m_deps;
    DownloadQueueControl& m_queue;
    RetryRunner& m_retries;
    Host& m_host;
    LifetimeScope m_running;
};

} // namespace korvel

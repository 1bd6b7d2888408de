#pragma once

#include "core/providers/async_value.h"
#include "features/download_runtime/domain/runtime/download_stall_watchdog.h"

#include <QObject>
#include <memory>

namespace korvel {

class ProviderContainer;

// The watchdog's stalls as the download lists follow them, and the engine's
// answer, per stalled download, whether its transfer can restart.
class DownloadStallWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual DownloadStallWatchdog::Stalls stalls() const = 0;
    virtual void keepWaiting(qint64 id) = 0;
    // The engine's answer for the download, asked on the first read.
    virtual std::shared_ptr<AsyncValue<bool>> restartSupported(qint64 id) = 0;
    // Drops the answer, so the next read asks again.
    virtual void forgetRestartSupported(qint64 id) = 0;

    // The process's watchdog and the engine's answers, as the container holds them.
    static std::shared_ptr<DownloadStallWatch> fromContainer(ProviderContainer& container);

Q_SIGNALS:
    void stallsChanged();
};

} // namespace korvel

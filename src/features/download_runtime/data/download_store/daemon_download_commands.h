#pragma once

#include <QCoroTask>

namespace korvel {

// The daemon's commands for a row it owns. Absent while the daemon is switched off.
class DaemonDownloadCommands {
public:
    virtual ~DaemonDownloadCommands() = default;
    virtual QCoro::Task<> cancel(qint64 downloadId) = 0;
    virtual QCoro::Task<> pause(qint64 downloadId) = 0;
    virtual QCoro::Task<> resume(qint64 downloadId) = 0;
    // Runs the row's job again.
    virtual QCoro::Task<> retry(qint64 downloadId) = 0;
    // Waits until the daemon has removed the job of the row.
    virtual QCoro::Task<> removeForLibraryDelete(qint64 downloadId) = 0;
};

} // namespace korvel

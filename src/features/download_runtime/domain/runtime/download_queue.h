#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include <QCoroTask>

namespace korvel {

// The downloads queue as a start sees it: the rows it holds, the hold on its
// automatic dispatch while a post's outputs are created, and a start now.
class DownloadQueue {
public:
    virtual ~DownloadQueue() = default;

    // The rows as the list shows them now.
    virtual DownloadRecords rows() const = 0;
    // Nothing is dispatched on its own from a hold until its release.
    virtual void holdAutomaticDispatch() = 0;
    virtual void releaseAutomaticDispatch() = 0;
    // Starts a held download at once.
    virtual QCoro::Task<void> startNow(qint64 downloadId) = 0;
};

} // namespace korvel

#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <QList>
#include <optional>

namespace korvel {

// The downloads as the shell's due-work tick and its authoritative
// measurements need them.
class ShellDownloadWork {
public:
    virtual ~ShellDownloadWork() = default;

    // The running downloads as stored, for measurements the in-memory list
    // may lag behind.
    virtual QCoro::Task<QList<DownloadEntity>> readLiveDownloads() = 0;
    // Due scheduled downloads are started.
    virtual QCoro::Task<> startDueScheduledDownloads() = 0;
    // The earliest scheduled start in ms since the epoch; none when nothing waits.
    virtual std::optional<qint64> earliestScheduledDownloadAt() = 0;
};

} // namespace korvel

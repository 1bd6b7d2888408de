#pragma once

#include "features/download_model/domain/services/runtime_log.h"
#include "features/download_runtime/domain/runtime/download_removal_ports.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace korvel {

class DownloadQueueStore;
class DownloadQueueView;

// Cancelling and removing downloads, below every screen: the store's change
// and the clearing of what the row leaves behind (its recovery and automatic
// retry, the queue's start request, its thumbnail file, the player's resume
// position). The downloads list and the download road both go through it; a
// failure is logged and told through the list the queue works for.
class DownloadRemovals final : public QObject {
    Q_OBJECT

public:
    // All required.
    struct Ports {
        std::shared_ptr<DownloadRemovalCommands> commands;
        std::shared_ptr<DownloadQueueStore> store;
        std::shared_ptr<RowRecoveries> recoveries;
        std::shared_ptr<ScheduledRetries> retries;
        std::shared_ptr<QueuedRowStarts> queue;
        std::shared_ptr<OrphanedThumbnails> thumbnails;
        // Where a row's thumbnail is read and failures are shown.
        std::shared_ptr<DownloadQueueView> list;
    };

    explicit DownloadRemovals(Ports ports, RuntimeLog log = {}, QObject* parent = nullptr);

    // True when cancelled, or when the row turned out gone or finished anyway.
    QCoro::Task<bool> cancel(qint64 id);
    // `deleteFile` takes the media file with the row.
    QCoro::Task<bool> remove(qint64 id, bool deleteFile);
    // A completed row whose file is gone: its history entry goes, and only
    // once it went are its retries cleared.
    QCoro::Task<bool> removeOrphaned(qint64 id);

private:
    QCoro::Task<bool> deleteRow(qint64 id, bool deleteFile, bool completedOnly);
    void clearRecovery(qint64 id);
    QString listedThumbnail(qint64 id) const;
    void logLine(LogLevel level, const QString& line) const;

    Ports m_ports;
    RuntimeLog m_log;
};

} // namespace korvel

#include "features/download_runtime/data/direct_download/native_download_daemon.h"

#include "bridge/engine_records.h"

namespace korvel {

NativeDownloadDaemonJob NativeDownloadDaemonJob::fromDto(const bridge::DownloadDaemonJobDto& dto) {
    NativeDownloadDaemonJob job;
    job.jobId = dto.jobId;
    job.commandId = dto.commandId;
    job.browserIntentId = dto.browserIntentId;
    job.url = dto.url;
    job.destinationPath = dto.targetPath;
    job.state = dto.state;
    job.revision = dto.revision;
    job.downloadedBytes = qint64(dto.transferredBytes);
    job.totalBytes = qint64(dto.totalBytes);
    job.errorCode = dto.error;
    job.updatedAtMs = dto.updatedAtMs;
    return job;
}

NativeDownloadDaemonProjection
NativeDownloadDaemonProjection::reconcile(const QList<NativeDownloadDaemonEvent>&,
                                          const QList<NativeDownloadDaemonJob>& jobs, qint64 lastSequence) {
    NativeDownloadDaemonProjection projection;
    projection.connected = true;
    for (const NativeDownloadDaemonJob& job : jobs) {
        projection.jobs.insert(job.jobId, job);
    }
    projection.lastSequence = lastSequence;
    return projection;
}

NativeDownloadDaemonProjection
NativeDownloadDaemonProjection::disconnected(QMap<QString, NativeDownloadDaemonJob> jobs,
                                             qint64 lastSequence) {
    NativeDownloadDaemonProjection projection;
    projection.jobs = std::move(jobs);
    projection.lastSequence = lastSequence;
    return projection;
}

} // namespace korvel

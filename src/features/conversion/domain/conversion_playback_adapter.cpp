/*
 * Fills a download record from a conversion job, so that its output can be played like a download.
 * The job's state is not looked at and the record is marked completed regardless, so callers
 * should pass finished jobs.
 */
#include "features/conversion/domain/conversion_playback_adapter.h"

#include "features/conversion/domain/conversion_job.h"
#include "features/download_model/domain/entities/download_entity.h"

#include <QFileInfo>
#include <QUrl>

namespace korvel {

qint64 ConversionPlaybackAdapter::stablePlaybackId(const QString& jobId) {
    quint32 hash = 2166136261u;
    for (const QChar unit : jobId) {
        hash ^= unit.unicode();
        // The mask keeps 31 bits after each character, so a non-empty id gives a result from
        // -2147483647 to -1. Zero has no negative and becomes -1.
        hash = (hash * 16777619u) & 0x7fffffffu;
    }
    return hash == 0 ? -1 : -qint64(hash);
}

DownloadEntity ConversionPlaybackAdapter::toDownloadEntity(const ConversionJob& job, Instant now) {
    const QFileInfo output(job.outputPath);
    DownloadEntity entity;
    entity.id = stablePlaybackId(job.id);
    // "file://" + path breaks on "#", "?" and "%"; the URL form keeps them.
    entity.url = QUrl::fromLocalFile(job.outputPath).toString(QUrl::FullyEncoded);
    entity.filename = output.fileName();
    entity.savePath = output.path();
    entity.status = DownloadStatus::completed;
    // The recorded size wins over the one on disk; with neither, it is 0.
    const qint64 size = job.outputSize.value_or(output.isFile() ? output.size() : 0);
    entity.totalBytes = size;
    entity.downloadedBytes = size;
    entity.speed = 0;
    entity.platform = DownloadMethod::converter;
    entity.downloadMethod = DownloadMethod::converter;
    entity.createdAt = fromDateTime(job.completedAt.value_or(job.createdAt));
    entity.updatedAt = job.completedAt ? fromDateTime(*job.completedAt) : now;
    entity.retryCount = 0;
    entity.priority = 0;
    entity.title = output.completeBaseName();
    // Milliseconds become seconds: 90000 gives 90.
    if (job.duration)
        entity.duration = job.duration->count() / 1000;
    entity.qualityLabel = job.presetName.value_or(outputFormatLabel(job.config.outputFormat));
    entity.isWatched = false;
    return entity;
}

} // namespace korvel

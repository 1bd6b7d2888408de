#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/download_config.h"
#include "features/download_model/domain/entities/download_status.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/downloads_state.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <optional>
#include <variant>

namespace korvel {

// What the list's commands ask of the downloads notifier. Each answers with
// its result and sets the state's error where it knows a reason; none throws
// for a refusal.
class DownloadCommandTarget {
public:
    virtual ~DownloadCommandTarget() = default;

    virtual const DownloadsState& state() const = 0;
    virtual QCoro::Task<bool> pauseDownload(qint64 id) = 0;
    virtual QCoro::Task<bool> resumeDownload(qint64 id) = 0;
    virtual bool withdrawWaitingResume(qint64 id) = 0;
    virtual QCoro::Task<bool> cancelDownload(qint64 id) = 0;
    virtual QCoro::Task<bool> retryDownloadAccepted(qint64 id) = 0;
    virtual void noteRetrySource(qint64 id, RetrySource source, std::optional<QString> adviceId) = 0;
    virtual QCoro::Task<bool> restartStalledDownload(qint64 id) = 0;
    virtual QCoro::Task<bool> redownloadMissingFileAccepted(qint64 id) = 0;
    virtual QCoro::Task<StartNowOutcome> startNow(qint64 id) = 0;
    virtual QCoro::Task<bool> stopAndSaveDownload(qint64 id) = 0;
    virtual QCoro::Task<QSet<qint64>> bulkPauseAcceptedIds(QList<qint64> ids) = 0;
    virtual QCoro::Task<QSet<qint64>> bulkResumeAcceptedIds(QList<qint64> ids) = 0;
    virtual QCoro::Task<QSet<qint64>> bulkRetryAcceptedIds(QList<qint64> ids) = 0;
    virtual QCoro::Task<QSet<qint64>> bulkDeleteAcceptedIds(QList<qint64> ids, bool deleteFiles) = 0;
    virtual QCoro::Task<bool> deleteDownload(qint64 id, bool deleteFile) = 0;
    virtual QCoro::Task<int> deleteOrphanedDownloads(QList<qint64> ids) = 0;
    virtual void revalidateFile(qint64 id, QString savePath, QString filename) = 0;
    virtual QCoro::Task<Result<std::monostate>> saveUserNote(qint64 id, QString note) = 0;
    // Sets the start and repeat of a waiting download; a refusal is the state's error.
    virtual QCoro::Task<> scheduleFor(qint64 id, Instant time, RecurrenceRule rule) = 0;
    virtual QCoro::Task<bool> setPriority(qint64 id, DownloadPriority priority) = 0;
    virtual void endPlaylistSession(const QString& sessionId) = 0;
};

} // namespace korvel

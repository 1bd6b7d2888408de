// Start-up recovery and completed-file validation of the downloads notifier:
// the previous run's work is recovered before the queue trusts the table,
// rows parked for lack of network are queued again when the network waits
// say so, and completed rows whose file vanished are flagged.
#include "features/downloads/presentation/downloads_notifier.h"

#include "core/utils/async/detach.h"
#include "features/download_model/domain/entities/status_families.h"
#include "features/download_runtime/domain/runtime/post_processing_watchdog.h"
#include "features/downloads/domain/state/completed_file_scan.h"
#include "features/downloads/presentation/download_telemetry.h"

#include <QFileInfo>
#include <QPointer>
#include <qcorosignal.h>

namespace korvel {

using namespace std::chrono_literals;


QCoro::Task<> DownloadsNotifier::retryWaiting(std::optional<QSet<qint64>> onlyIds) {
    if (isDisposed())
        co_return;
    const Lifetime life(this);
    QList<qint64> ids;
    for (const DownloadEntity& row : state().downloads) {
        const bool parked = m_queue->isParked(row.id);
        // A live recording that can be saved waits for the user instead.
        if (NetworkWaits::isWaiting(row) && (!onlyIds || onlyIds->contains(row.id)) && !row.canStopAndSaveLiveRecording() &&
            !parked && !m_queue->isReplaying(row.id))
            ids.append(row.id);
    }
    if (!ids.isEmpty()) {
        logLine(LogLevel::info, QStringLiteral("📶 Network restored — retrying ") + QString::number(ids.size()) +
                                    QStringLiteral(" download(s)"));
        for (const qint64 id : ids) {
            const Result<std::monostate> queued =
                co_await m_deps.store->updateDownloadStatus(id, DownloadStatus::queued);
            if (!life)
                co_return;
            if (queued.isFailure())
                std::rethrow_exception(queued.exceptionOrNull());
            // Started even with auto-start off: the user already asked for it.
            startWhenSlotFree(id);
        }
    }
    if (!isDisposed())
        co_await m_queue->process();
}

const DownloadRecords& DownloadsNotifier::downloads() const {
    return state().downloads;
}

QCoro::Task<> DownloadsNotifier::waitForStartupRecovery() {
    if (!m_startupRecovered)
        co_await qCoro(this, &DownloadsNotifier::startupRecoveryFinished);
}

void DownloadsNotifier::markStartupRecovered() {
    if (m_startupRecovered)
        return;
    m_startupRecovered = true;
    Q_EMIT startupRecoveryFinished();
}

QCoro::Task<> DownloadsNotifier::validateOnStartup(DownloadRecords rows) {
    const Lifetime life(this);
    if (isDisposed()) {
        markStartupRecovered();
        co_return;
    }
    // Only a row that held a slot was interrupted: a history of settled rows
    // is not walked for one.
    const bool anyInterrupted = !rows.isSharedWith(state().downloads) ||
                                state().statusCounts().anyWhere(&DownloadStatusFamily::occupiesSlot);
    if (anyInterrupted) {
        for (const QVariantMap& body : buildStartupInterruptions(rows))
            m_deps.events->track(QStringLiteral("download_interrupted"), body);
    }
    const Result<qint64> recovered = co_await m_deps.startupRecovery->recoverDownloadsOnStartup();
    if (!life)
        co_return;
    markStartupRecovered();
    if (recovered.isFailure()) {
        logLine(LogLevel::error, QStringLiteral("Failed to recover downloads on startup: ") +
                                     LogError(recovered.exceptionOrNull()).text());
    } else if (*recovered.dataOrNull() > 0 && !isDisposed()) {
        logLine(LogLevel::warning, QStringLiteral("♻️ Recovered ") + QString::number(*recovered.dataOrNull()) +
                                       QStringLiteral(" interrupted downloads on startup"));
        m_queue->kick(500ms);
    }
    if (isDisposed())
        co_return;
    // After the first frame (the next turn of the loop), so the first scan
    // does not compete with drawing the window.
    m_startupScanTimer = m_deps.timers->singleShot(Microseconds::zero(), [this, rows] {
        if (!isDisposed())
            detach(validateFileExistence(rows, Microseconds::zero()), this);
    });
    m_deps.effects->thumbnailsWanted(rows);
}

void DownloadsNotifier::triggerFileValidation() {
    if (!m_fileValidationDebounce) {
        m_fileValidationDebounce =
            std::make_unique<BoundedDebounce>(*m_deps.timers, fileScanQuietPeriod, fileScanMaxWait, [this] {
                if (!isDisposed())
                    detach(validateFileExistence(state().downloads, fileScanQuietPeriod), this);
            });
    }
    m_fileValidationDebounce->trigger();
}

QCoro::Task<> DownloadsNotifier::validateFileExistence(DownloadRecords rows, Microseconds settledFor) {
    if (isDisposed())
        co_return;
    const Lifetime life(m_active);
    const quint64 generation = ++m_fileValidationGeneration;
    const CompletedFileScan scan =
        co_await scanCompletedDownloadFiles(std::move(rows), m_deps.clock->now(), settledFor);
    if (!life)
        co_return;
    // Rows too fresh for this scan are looked at by a later one.
    if (scan.leftFresh)
        triggerFileValidation();
    if (generation == m_fileValidationGeneration)
        applyFileCheck(scan);
}

void DownloadsNotifier::applyFileCheck(const CompletedFileScan& scan) {
    const QSet<qint64> result = flagsAfterFileScan(state().downloads, state().fileMissingIds, scan);
    if (result == state().fileMissingIds)
        return;
    if (!scan.missing.isEmpty()) {
        logLine(LogLevel::debug, QStringLiteral("Found ") + QString::number(scan.missing.size()) +
                                     QStringLiteral(" completed downloads with missing files"));
    }
    askThumbnailsOfFoundFiles(state().fileMissingIds, result);
    publishKeepingError({.fileMissingIds = result});
}

QCoro::Task<> DownloadsNotifier::checkCompletedRows(DownloadRecords rows) {
    const Lifetime life(m_active);
    CompletedFileScan scan =
        co_await scanCompletedDownloadFiles(std::move(rows), m_deps.clock->now(), Microseconds::zero());
    if (!life)
        co_return;
    // A rewrite can clear a flag, never raise a new one.
    scan.missing.intersect(state().fileMissingIds);
    applyFileCheck(scan);
}

void DownloadsNotifier::revalidateFile(qint64 id, const QString& savePath, const QString& filename) {
    if (isDisposed())
        return;
    const bool exists = QFileInfo::exists(downloadFilePath(savePath, filename));
    const bool flagged = state().fileMissingIds.contains(id);
    QSet<qint64> result = state().fileMissingIds;
    if (exists && flagged) {
        result.remove(id);
    } else if (!exists && !flagged &&
               std::any_of(state().downloads.cbegin(), state().downloads.cend(), [id](const DownloadEntity& row) {
                   return row.id == id && row.status == DownloadStatus::completed;
               })) {
        result.insert(id);
    } else {
        return;
    }
    askThumbnailsOfFoundFiles(state().fileMissingIds, result);
    publishKeepingError({.fileMissingIds = result});
}

void DownloadsNotifier::revalidateCompletedFiles() {
    if (!isDisposed())
        detach(validateFileExistence(state().downloads, Microseconds::zero()), this);
}

} // namespace korvel

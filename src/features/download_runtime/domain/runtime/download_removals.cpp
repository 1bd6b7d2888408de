/*
 * Cancels or deletes one download at a time: what could start the row again is cleared, the
 * store's command is awaited, and the outcome is logged and returned as a bool. Both kinds of
 * removal share deleteRow, where one flag decides whether the clearing comes before or after the
 * command. This object may be destroyed during an await, so its members are used again only after
 * a lifetime check.
 */
#include "features/download_runtime/domain/runtime/download_removals.h"

#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/domain/runtime/download_command_targets.h"
#include "features/download_runtime/domain/runtime/download_queue_store.h"
#include "features/download_runtime/domain/runtime/download_queue_view.h"
#include "core/logging/app_logger.h"

namespace korvel {

DownloadRemovals::DownloadRemovals(Ports ports, RuntimeLog log, QObject* parent)
    : QObject(parent)
    , m_ports(std::move(ports))
    , m_log(std::move(log)) {
    // The ports are checked once here because the methods below use them without a null test.
    requiredPort(m_ports.commands, "DownloadRemovals", "removal commands");
    requiredPort(m_ports.store, "DownloadRemovals", "download store");
    requiredPort(m_ports.recoveries, "DownloadRemovals", "row recoveries");
    requiredPort(m_ports.retries, "DownloadRemovals", "scheduled retries");
    requiredPort(m_ports.queue, "DownloadRemovals", "queued row starts");
    requiredPort(m_ports.thumbnails, "DownloadRemovals", "orphaned thumbnails");
    requiredPort(m_ports.list, "DownloadRemovals", "downloads list");
}

// The log is optional; without one the line is dropped.
void DownloadRemovals::logLine(LogLevel level, const QString& line) const {
    if (m_log)
        m_log(level, line);
}

// Covers the recovery, the parked replay and the retry timer. The user's start request is not
// among them: cancel drops that itself.
void DownloadRemovals::clearRecovery(qint64 id) {
    m_ports.recoveries->invalidateRecovery(id);
    m_ports.queue->dropParked(id);
    m_ports.retries->cancelScheduled(id);
}

QCoro::Task<bool> DownloadRemovals::cancel(qint64 id) {
    const Lifetime life(this);
    // Cleared before the await, so that no retry or replay brings the row back while the cancel is
    // under way.
    clearRecovery(id);
    m_ports.queue->forgetStartRequest(id);
    // The local copy keeps the commands alive through the await even if this object and its ports
    // go away.
    const std::shared_ptr<DownloadRemovalCommands> commands = m_ports.commands;
    const Result<std::monostate> cancelled = co_await commands->cancel(id);
    // False here says only that nobody is left to report to; the store may have cancelled the row
    // all the same.
    if (!life)
        co_return false;
    if (cancelled.isSuccess()) {
        logLine(LogLevel::info, QStringLiteral("Download ") + QString::number(id) + QStringLiteral(" cancelled"));
        co_return true;
    }
    // A refused cancel may mean the row had already ended, so its present state is read before the
    // user is told of a failure.
    const CommandTarget target = co_await readCommandTarget(m_ports.store, id);
    if (!life)
        co_return false;
    if (target.settled()) {
        logLine(LogLevel::info, QStringLiteral("Cancel of ") + QString::number(id) + QStringLiteral(" not needed: ") +
                                    target.label());
        co_return true;
    }
    logLine(LogLevel::error, QStringLiteral("Failed to cancel download ") + QString::number(id));
    m_ports.list->showError(keyedText("downloads.cancelFailed", "Couldn't cancel the download."));
    co_return false;
}

QCoro::Task<bool> DownloadRemovals::remove(qint64 id, bool deleteFile) {
    return deleteRow(id, deleteFile, false);
}

QCoro::Task<bool> DownloadRemovals::removeOrphaned(qint64 id) {
    return deleteRow(id, false, true);
}

// With `completedOnly` the clearing waits for success: a refused delete leaves the row in place
// with its recovery and retries untouched. Otherwise it comes first, so nothing restarts the row
// during the delete.
QCoro::Task<bool> DownloadRemovals::deleteRow(qint64 id, bool deleteFile, bool completedOnly) {
    const Lifetime life(this);
    if (!completedOnly)
        clearRecovery(id);
    // Read before the delete, since the list may no longer hold the row afterwards.
    const QString thumbnail = listedThumbnail(id);
    const std::shared_ptr<DownloadRemovalCommands> commands = m_ports.commands;
    const Result<std::monostate> deleted = co_await commands->deleteDownload(id, deleteFile, completedOnly);
    if (!life)
        co_return false;
    if (deleted.isFailure()) {
        logLine(LogLevel::error, QStringLiteral("Failed to delete download ") + QString::number(id) +
                                     QStringLiteral(": ") + LogError(deleted.exceptionOrNull()).text());
        m_ports.list->showError(deleteFailureText(deleted.exceptionOrNull()));
        co_return false;
    }
    if (completedOnly)
        clearRecovery(id);
    // Reached only once the row is gone, so a refused delete keeps both the thumbnail and the
    // resume position.
    m_ports.thumbnails->thumbnailOrphaned(id, thumbnail);
    commands->clearWatchProgress(id);
    logLine(LogLevel::info, QStringLiteral("Download ") + QString::number(id) + QStringLiteral(" deleted"));
    co_return true;
}

// Walks the list until the id matches. The result is empty both for a row not listed and for one
// without a local thumbnail.
QString DownloadRemovals::listedThumbnail(qint64 id) const {
    for (const DownloadEntity& row : m_ports.list->rows()) {
        if (row.id == id)
            return row.localThumbnailPath.value_or(QString());
    }
    return {};
}

} // namespace korvel

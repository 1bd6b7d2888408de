// Per-download lifecycle commands (pause, resume, stop and save, restart of
// a stalled download), their bulk forms, and the removals of many downloads;
// cancelling and removing one go to the container's removals.
#include "features/downloads/presentation/downloads_notifier.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/download_runtime/domain/runtime/download_command_targets.h"
#include "features/download_runtime/domain/runtime/download_removals.h"
#include "features/download_runtime/domain/runtime/download_resumer.h"
#include "features/download_runtime/domain/runtime/download_stall_watchdog.h"
#include "features/downloads/domain/state/completed_file_scan.h"
#include "features/download_runtime/domain/runtime/queue_selection.h"
#include "features/download_model/domain/entities/status_families.h"

#include <QFileInfo>
#include <QPointer>

namespace korvel {

// The commands here await a port from m_deps and then test a Lifetime before touching the notifier
// again, because it can be gone after an await. Being alive is not enough to publish: isDisposed()
// is tested separately before a message goes into the state. The bulk pause, resume and retry
// narrow the given ids to listed rows in a fitting status and pass them one by one to the single
// command through runEach. Bulk deletes call the command port directly, then clean up what belongs
// to the removed rows, such as watch progress. Failures go to the log, and the user sees them as a
// published message.
void DownloadsNotifier::track(const QString& name, const QVariantMap& properties) const {
    m_deps.events->track(name, properties);
}

// The answer true means that there is nothing left to pause, not that this call paused it. A
// refused pause is checked against the stored row, and a row that already counts as settled still
// gives true, but without the download_pause event. Recovery is invalidated before the command is
// sent, so it is already out of the way during the await.
QCoro::Task<bool> DownloadsNotifier::pauseDownload(qint64 id) {
    const Lifetime life(this);
    m_retries->invalidateRecovery(id);
    const std::shared_ptr<DownloadCommandPort> commands = m_deps.commands;
    const Result<std::monostate> paused = co_await commands->pause(id);
    if (!life)
        co_return false;
    if (paused.isSuccess()) {
        logLine(LogLevel::info, QStringLiteral("Download ") + QString::number(id) + QStringLiteral(" paused"));
        track(QStringLiteral("download_pause"), {});
        co_return true;
    }
    // Read only after the refusal, so the decision rests on the status the row has now and not on
    // the listed one, which may be older.
    const CommandTarget target = co_await readCommandTarget(m_deps.store, id);
    if (!life)
        co_return false;
    if (target.settled(DownloadStatus::paused)) {
        logLine(LogLevel::info, QStringLiteral("Pause of ") + QString::number(id) + QStringLiteral(" not needed: ") +
                                    target.label());
        co_return true;
    }
    logLine(LogLevel::error, QStringLiteral("Failed to pause download ") + QString::number(id) + QStringLiteral(": ") +
                                 LogError(paused.exceptionOrNull()).text());
    // The status just read picks the message: post-processing has its own text, and a row without
    // a readable status gets the general one.
    if (!isDisposed())
        publish(DownloadsState::Change::showing(
            target.status && DownloadStatusFamily::isPostProcessing(*target.status)
                ? keyedText("downloads.pauseProcessing", "This download is being processed and can't be paused now.")
                : keyedText("downloads.pauseFailed", "Couldn't pause the download.")));
    co_return false;
}

QCoro::Task<bool> DownloadsNotifier::cancelDownload(qint64 id) {
    return m_removals->cancel(id);
}

// The Lifetime is taken from m_active here, not from the notifier itself as in the neighbouring
// commands. The outcome has two separate parts: `accepted` decides whether the usage event is
// sent, `answer` is what the caller gets, so neither may stand in for the other.
QCoro::Task<bool> DownloadsNotifier::resumeDownload(qint64 id) {
    const Lifetime life(m_active);
    const std::shared_ptr<DownloadResumer> resumption = m_deps.resumption;
    const DownloadResumer::Outcome resumed = co_await resumption->resume(id);
    if (!life)
        co_return false;
    if (resumed.accepted)
        track(QStringLiteral("download_resume"), {});
    co_return resumed.answer;
}

// Recovery and the scheduled retry are both dropped before the command goes out, so neither is
// pending while the recording is being closed. They are not put back when the command fails; the
// failure's own text is shown instead.
QCoro::Task<bool> DownloadsNotifier::stopAndSaveDownload(qint64 id) {
    const Lifetime life(this);
    m_retries->invalidateRecovery(id);
    m_retries->cancelScheduled(id);
    const std::shared_ptr<DownloadCommandPort> commands = m_deps.commands;
    const Result<std::monostate> saved = co_await commands->stopAndSave(id);
    if (!life)
        co_return false;
    if (saved.isFailure()) {
        logLine(LogLevel::error, QStringLiteral("Failed to stop and save live recording ") + QString::number(id));
        if (!isDisposed())
            publish(DownloadsState::Change::showing(userTextOf(saved.exceptionOrNull())));
        co_return false;
    }
    logLine(LogLevel::info,
            QStringLiteral("Live recording ") + QString::number(id) + QStringLiteral(" stopped and saved"));
    co_return true;
}

// Stops the stalled run, reads the row back, and resumes only if the store now says paused. A row
// that has settled in the meantime answers true without a restart; anything else is refused with a
// message. The watchdog's window is ended first, before the stop is awaited.
QCoro::Task<bool> DownloadsNotifier::restartStalledDownload(qint64 id) {
    const Lifetime life(this);
    m_deps.stallWatchdog->endWindow(id);
    const std::shared_ptr<DownloadCommandPort> commands = m_deps.commands;
    const Result<std::monostate> stopped = co_await commands->stopStalledForRestart(id);
    if (!life)
        co_return false;
    const CommandTarget target = co_await readCommandTarget(m_deps.store, id);
    if (!life || isDisposed())
        co_return false;
    // A successful stop is not enough: the stored status must be paused as well, since resuming is
    // the next step. When the stop succeeded but the row reads otherwise, settled() decides
    // between a quiet true and a refusal.
    if (stopped.isFailure() || target.status != DownloadStatus::paused) {
        if (target.settled())
            co_return true;
        logLine(LogLevel::warning, QStringLiteral("Restart of stalled download ") + QString::number(id) +
                                       QStringLiteral(" refused: ") + LogError(stopped.exceptionOrNull()).text());
        // A failed stop brings its own text. If the stop succeeded and only the status was wrong,
        // there is no error to quote, so the generic text is used.
        publish(DownloadsState::Change::showing(
            stopped.isFailure() ? userTextOf(stopped.exceptionOrNull())
                                : keyedText("downloads.startFailedGeneric", "Couldn't start the download. Please try again.")));
        co_return false;
    }
    // Noted before the resume, because the start can happen while the resume is awaited and must
    // already find its source. If the resume is refused the note is taken back, or a later start
    // by the user could be counted as automatic.
    noteRetrySource(id, RetrySource::automatic);
    const bool resumed = co_await resumeDownload(id);
    if (life && !resumed)
        m_retries->forgetSource(id);
    co_return resumed;
}

// One-shot browser posts are left out of a bulk pause even while downloading. The single
// pauseDownload makes no such test, so the exclusion holds only for callers that come through
// here.
QList<qint64> DownloadsNotifier::pausableMembers(const QList<qint64>& ids) const {
    return bulkMembers(ids, [](const DownloadEntity& row) {
        return row.status == DownloadStatus::downloading && !row.isOneShotBrowserPost();
    });
}

QList<qint64> DownloadsNotifier::resumableMembers(const QList<qint64>& ids) const {
    return bulkMembers(ids, [](const DownloadEntity& row) { return row.status == DownloadStatus::paused; });
}

// A row whose retry is already being admitted is skipped, so a repeated bulk retry neither asks
// for it twice nor counts it as failed.
QList<qint64> DownloadsNotifier::retryableMembers(const QList<qint64>& ids) const {
    return bulkMembers(ids, [this](const DownloadEntity& row) {
        return row.canRetry() && !m_retries->admitting(row.id);
    });
}

// Takes raw ids and drops those that can't be paused without reporting them. bulkPause passes a
// list that is already filtered; filtering it again changes nothing, as the state can't change
// between the two calls.
QCoro::Task<QSet<qint64>> DownloadsNotifier::bulkPauseAcceptedIds(QList<qint64> ids) {
    return runEach(pausableMembers(ids), QStringLiteral("Bulk pause failed for "),
                   [this](qint64 id) { return pauseDownload(id); });
}

QCoro::Task<QSet<qint64>> DownloadsNotifier::bulkResumeAcceptedIds(QList<qint64> ids) {
    return runEach(resumableMembers(ids), QStringLiteral("Bulk resume failed for "),
                   [this](qint64 id) { return resumeDownload(id); });
}

QCoro::Task<QSet<qint64>> DownloadsNotifier::bulkRetryAcceptedIds(QList<qint64> ids) {
    return runEach(retryableMembers(ids), QStringLiteral("Bulk retry failed for "),
                   [this](qint64 id) { return retryDownloadAccepted(id); });
}

// Returns accepted and not accepted, counted over the pausable rows only. With five ids of which
// three are pausable and two pauses accepted, the result is {2, 1}; the other two ids appear in
// neither number. Members not reached because the notifier went away count as not accepted.
QCoro::Task<std::pair<int, int>> DownloadsNotifier::bulkPause(QList<qint64> ids) {
    const QList<qint64> members = pausableMembers(ids);
    auto pausing = bulkPauseAcceptedIds(members);
    const QSet<qint64> accepted = co_await std::move(pausing);
    co_return std::pair{int(accepted.size()), int(members.size() - accepted.size())};
}

QCoro::Task<std::pair<int, int>> DownloadsNotifier::bulkResume(QList<qint64> ids) {
    const QList<qint64> members = resumableMembers(ids);
    auto resuming = bulkResumeAcceptedIds(members);
    const QSet<qint64> accepted = co_await std::move(resuming);
    co_return std::pair{int(accepted.size()), int(members.size() - accepted.size())};
}

QCoro::Task<std::pair<int, int>> DownloadsNotifier::bulkRetry(QList<qint64> ids) {
    const QList<qint64> members = retryableMembers(ids);
    auto retrying = bulkRetryAcceptedIds(members);
    const QSet<qint64> accepted = co_await std::move(retrying);
    const int ok = int(accepted.size());
    const int failed = int(members.size()) - ok;
    logLine(LogLevel::info, QStringLiteral("Bulk retry: ") + QString::number(ok) + QStringLiteral(" ok, ") +
                                QString::number(failed) + QStringLiteral(" failed"));
    co_return std::pair{ok, failed};
}

// Walks the listed rows and not the ids, so the result is in list order, a repeated id counts once
// and an unlisted id disappears. With rows 3 and 7 listed in that order and both eligible, the ids
// 7, 3, 7, 99 give 3, 7.
QList<qint64> DownloadsNotifier::bulkMembers(const QList<qint64>& ids,
                                             const std::function<bool(const DownloadEntity&)>& eligible) const {
    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    QList<qint64> members;
    for (const DownloadEntity& row : state().downloads) {
        if (wanted.contains(row.id) && eligible(row))
            members.append(row.id);
    }
    return members;
}

// Runs the commands strictly one after another and collects the ids that answered true. An
// exception costs only its own id: it is logged behind failureLine and the loop goes on. The
// parameters are taken by value so that they live in the coroutine for as long as it is suspended.
QCoro::Task<QSet<qint64>> DownloadsNotifier::runEach(QList<qint64> ids, QString failureLine,
                                                     std::function<QCoro::Task<bool>(qint64)> command) {
    const Lifetime life(this);
    QSet<qint64> accepted;
    for (const qint64 id : ids) {
        // The callers' commands capture the notifier, so this test must come before each call. Ids
        // left over at the break are simply absent from the result.
        if (!life || isDisposed())
            break;
        try {
            auto task = command(id);
            if (co_await std::move(task))
                accepted.insert(id);
        } catch (...) {
            // The notifier may have gone while the failing command was awaited, and logging needs
            // it.
            if (life)
                logLine(LogLevel::error,
                        failureLine + QString::number(id) + QStringLiteral(": ") + LogError(std::current_exception()).text());
        }
    }
    co_return accepted;
}

QCoro::Task<bool> DownloadsNotifier::deleteDownload(qint64 id, bool deleteFile) {
    return m_removals->remove(id, deleteFile);
}

// Gives an empty string both for an id that is not listed and for a row without a thumbnail.
QString DownloadsNotifier::listedThumbnail(qint64 id) const {
    for (const DownloadEntity& row : state().downloads) {
        if (row.id == id)
            return row.localThumbnailPath.value_or(QString());
    }
    return {};
}

// Deletes one id at a time and carries on past failures. Each failure adds a line to
// outcome.errors, but only the first is shown to the user: with three ids and two failures the
// outcome has one success, two error lines and a single published message.
QCoro::Task<DownloadsNotifier::BulkDeletion> DownloadsNotifier::bulkDelete(QList<qint64> ids, bool deleteFile) {
    const Lifetime life(this);
    // The paths are collected before the first delete, because a deleted row can leave the list
    // during an await and its thumbnail could then no longer be looked up.
    QHash<qint64, QString> thumbnails;
    for (const qint64 id : ids)
        thumbnails.insert(id, listedThumbnail(id));
    BulkDeletion outcome;
    std::optional<UserText> firstError;
    const std::shared_ptr<DownloadCommandPort> commands = m_deps.commands;
    for (const qint64 id : ids) {
        // Ids not reached when the notifier goes away are counted neither as succeeded nor as
        // failed, so the two numbers can add up to less than the ids given.
        if (!life || isDisposed())
            co_return outcome;
        m_retries->invalidateRecovery(id);
        const Result<std::monostate> deleted = co_await commands->deleteDownload(id, deleteFile, false);
        if (!life)
            co_return outcome;
        if (deleted.isFailure()) {
            ++outcome.failed;
            const UserText message = deleteFailureText(deleted.exceptionOrNull());
            if (!firstError)
                firstError = message;
            outcome.errors << QStringLiteral("Delete #") + QString::number(id) + QStringLiteral(": ") + message.text;
            continue;
        }
        // Watch progress and thumbnail are released only after the delete has succeeded; a row
        // that could not be deleted keeps both.
        ++outcome.succeeded;
        outcome.acceptedIds.insert(id);
        commands->clearWatchProgress(id);
        m_deps.effects->thumbnailOrphaned(id, thumbnails.value(id));
    }
    logLine(LogLevel::info, QStringLiteral("Bulk delete: ") + QString::number(outcome.succeeded) +
                                QStringLiteral(" ok, ") + QString::number(outcome.failed) + QStringLiteral(" failed"));
    if (firstError && !isDisposed())
        publish(DownloadsState::Change::showing(*firstError));
    co_return outcome;
}

QCoro::Task<DownloadBatchOutcome> DownloadsNotifier::bulkMove(QList<qint64> ids, QString folder) {
    return bulkFileOperation(std::move(ids), std::move(folder), true);
}

QCoro::Task<DownloadBatchOutcome> DownloadsNotifier::bulkRename(QList<qint64> ids, QString pattern) {
    return bulkFileOperation(std::move(ids), std::move(pattern), false);
}

// `argument` is the target folder when `move` is set and the name pattern otherwise. The port
// handles the whole list in one call and returns the counts and errors. That outcome reaches the
// caller even if the notifier has gone; only the log line and the message are skipped then.
QCoro::Task<DownloadBatchOutcome> DownloadsNotifier::bulkFileOperation(QList<qint64> ids, QString argument,
                                                                      bool move) {
    const Lifetime life(this);
    const std::shared_ptr<DownloadCommandPort> commands = m_deps.commands;
    DownloadBatchOutcome result;
    if (move) {
        auto task = commands->moveFiles(std::move(ids), std::move(argument));
        result = co_await std::move(task);
    } else {
        auto task = commands->renameFiles(std::move(ids), std::move(argument));
        result = co_await std::move(task);
    }
    if (!life)
        co_return result;
    logLine(LogLevel::info, (move ? QStringLiteral("Bulk move: ") : QStringLiteral("Bulk rename: ")) +
                                QString::number(result.succeeded) + QStringLiteral(" ok, ") +
                                QString::number(result.failed) + QStringLiteral(" failed"));
    // The port's error texts are joined into one message, which therefore has no text key.
    if (result.failed > 0 && !isDisposed())
        publish(DownloadsState::Change::showing(UserText{{}, result.errors.join(QStringLiteral("; ")), {}}));
    co_return result;
}

// The ids were judged orphaned earlier, so each is checked again just before its removal: the
// stored row must still be readable and completed, and nothing may be at its path. The result
// counts the entries really removed.
QCoro::Task<int> DownloadsNotifier::deleteOrphanedDownloads(QSet<qint64> ids) {
    const Lifetime life(this);
    if (ids.isEmpty())
        co_return 0;
    int removed = 0;
    const std::shared_ptr<DownloadQueueStore> store = m_deps.store;
    for (const qint64 id : ids) {
        if (!life || isDisposed())
            break;
        const Result<DownloadEntity> read = co_await store->getDownloadById(id);
        if (!life || isDisposed())
            break;
        if (read.isFailure() || read.dataOrNull()->status != DownloadStatus::completed)
            continue;
        const QString path = downloadFilePath(read.dataOrNull()->savePath, read.dataOrNull()->filename);
        // Anything at the path, a link included, means the entry is not orphaned.
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
            // exists() follows links and is false for a dangling one, which is why isSymLink() is
            // asked too. Since something is there, a missing-file flag on the row is outdated and
            // is withdrawn; without a flag nothing is published.
            QSet<qint64> missing = state().fileMissingIds;
            if (missing.remove(id))
                publish({.fileMissingIds = missing});
            continue;
        }
        const std::shared_ptr<DownloadRemovals> removals = m_removals;
        if (co_await removals->removeOrphaned(id))
            ++removed;
    }
    if (life)
        logLine(LogLevel::info, QStringLiteral("Cleaned up ") + QString::number(removed) + QStringLiteral(" of ") +
                                    QString::number(ids.size()) + QStringLiteral(" orphaned downloads"));
    co_return removed;
}

// An empty result means that the delete failed or the notifier went away, while 0 means that it
// ran and found nothing to delete. The port reports only a number, so the candidates are noted
// beforehand and removedCandidates works out which of them went.
QCoro::Task<std::optional<int>> DownloadsNotifier::deleteFailedDownloads(bool deleteFiles) {
    const Lifetime life(this);
    QList<DownloadEntity> candidates;
    for (const DownloadEntity& row : state().downloads) {
        // A row waiting for a slot can still read as failed although its start is pending. It is
        // left out here, and the same ids go to the port so that both leave the same rows alone.
        if (row.status == DownloadStatus::failed && !state().waitingForSlotIds.contains(row.id))
            candidates.append(row);
    }
    const std::shared_ptr<DownloadCommandPort> commands = m_deps.commands;
    const Result<int> deleted = co_await commands->deleteFailedDownloads(deleteFiles, state().waitingForSlotIds);
    if (!life)
        co_return std::nullopt;
    if (deleted.isFailure()) {
        logLine(LogLevel::error, QStringLiteral("Failed to delete failed downloads: ") +
                                     LogError(deleted.exceptionOrNull()).text());
        if (!isDisposed())
            publish(DownloadsState::Change::showing(deleteFailureText(deleted.exceptionOrNull())));
        co_return std::nullopt;
    }
    // With false, an unreadable table means that no row is taken as removed, so no watch progress
    // is cleared on a guess.
    const QList<DownloadEntity> removed = co_await removedCandidates(candidates, *deleted.dataOrNull(), false);
    if (!life)
        co_return std::nullopt;
    for (const DownloadEntity& row : removed)
        commands->clearWatchProgress(row.id);
    logLine(LogLevel::info, QStringLiteral("Deleted ") + QString::number(*deleted.dataOrNull()) +
                                QStringLiteral(" failed downloads"));
    co_return *deleted.dataOrNull();
}

QCoro::Task<std::optional<int>> DownloadsNotifier::deleteCompletedDownloads(bool deleteFiles) {
    const Lifetime life(this);
    QList<DownloadEntity> candidates;
    for (const DownloadEntity& row : state().downloads) {
        if (row.status == DownloadStatus::completed)
            candidates.append(row);
    }
    const std::shared_ptr<DownloadCommandPort> commands = m_deps.commands;
    const Result<int> deleted = co_await commands->deleteCompletedDownloads(deleteFiles);
    if (!life)
        co_return std::nullopt;
    if (deleted.isFailure()) {
        logLine(LogLevel::error, QStringLiteral("Failed to delete completed downloads"));
        if (!isDisposed())
            publish(DownloadsState::Change::showing(deleteFailureText(deleted.exceptionOrNull())));
        co_return std::nullopt;
    }
    // With true, an unreadable table means that all candidates are taken as removed, the opposite
    // of the choice for failed rows.
    const QList<DownloadEntity> removed = co_await removedCandidates(candidates, *deleted.dataOrNull(), true);
    if (!life)
        co_return std::nullopt;
    // The row copies taken before the delete still hold the thumbnail paths, which the table can
    // no longer supply.
    for (const DownloadEntity& row : removed) {
        m_deps.effects->thumbnailOrphaned(row.id, row.localThumbnailPath.value_or(QString()));
        commands->clearWatchProgress(row.id);
    }
    logLine(LogLevel::info, QStringLiteral("Deleted ") + QString::number(*deleted.dataOrNull()) +
                                QStringLiteral(" completed downloads"));
    co_return *deleted.dataOrNull();
}

// Finds out which candidates are gone when only a count is known. With five candidates and a count
// of five, all are returned without reading the table. With a count of three the table is read,
// and if two candidates are still in it the other three are returned.
QCoro::Task<QList<DownloadEntity>> DownloadsNotifier::removedCandidates(QList<DownloadEntity> candidates,
                                                                        int removedCount, bool unreadMeansGone) {
    if (removedCount >= candidates.size())
        co_return candidates;
    // Fewer went than were listed: only those no longer in the table count.
    const std::shared_ptr<DownloadQueueStore> store = m_deps.store;
    const Result<QList<DownloadEntity>> all = co_await store->getAllDownloads();
    // The caller decides what an unreadable table means, as the count alone can't say which rows
    // went.
    if (all.isFailure())
        co_return unreadMeansGone ? candidates : QList<DownloadEntity>{};
    QSet<qint64> remaining;
    const QList<DownloadEntity> rows = *all.dataOrNull();
    for (const DownloadEntity& row : rows)
        remaining.insert(row.id);
    candidates.removeIf([&remaining](const DownloadEntity& row) { return remaining.contains(row.id); });
    co_return candidates;
}

} // namespace korvel

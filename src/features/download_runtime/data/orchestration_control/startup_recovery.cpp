/*
 * Brings downloads left unfinished by the previous run back to a consistent state at startup. Each
 * interrupted row is read from the store and passed through an ordered chain of checks that leaves
 * it alone, fails it, cancels it, completes it or puts it back in the queue. Workspace cleanup
 * follows, and it depends on a list of folders to spare that is built from both the updated store
 * and the rows as they were first read. Last, paths to folders that no longer exist are cleared.
 * The result is the number of rows requeued or completed.
 */
#include "features/download_runtime/data/orchestration_control/startup_recovery.h"

#include "features/download_runtime/data/direct_download/direct_download_workspace.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"
#include "features/download_runtime/data/orchestration_control/gallery_failure_message.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace korvel {

namespace {

// waitingForNetwork is left out on purpose of this list: recover() queries it separately, because
// visible rows in that state need no recovery.
const QList<DownloadStatus> kInterrupted = {
    DownloadStatus::downloading,    DownloadStatus::paused,  DownloadStatus::pending,  DownloadStatus::queued,
    DownloadStatus::postProcessing, DownloadStatus::merging, DownloadStatus::remuxing, DownloadStatus::converting,
};

bool isSettled(DownloadStatus status)
{
    return status == DownloadStatus::completed || status == DownloadStatus::failed || status == DownloadStatus::cancelled;
}

bool isConverting(DownloadStatus status)
{
    return status == DownloadStatus::postProcessing || status == DownloadStatus::merging
        || status == DownloadStatus::remuxing || status == DownloadStatus::converting;
}

bool isYouTubeUrl(const QString& url)
{
    const QString lower = url.toLower();
    return lower.contains(QStringLiteral("youtube.com")) || lower.contains(QStringLiteral("youtu.be"));
}

// Makes paths comparable as text: absolute, with "." and ".." resolved, and in lower case, so two
// spellings of one folder match.
QString normalisedLower(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toLower();
}

bool isInside(const QString& path, const QString& root)
{
    const QString base = normalisedLower(root);
    const QString candidate = normalisedLower(path);
    // The added slash keeps siblings apart: with root /tmp/dl, the path /tmp/dl/7_a is inside but
    // /tmp/dl2/7_a is not. The root itself does not count as inside.
    return candidate.startsWith(base + QLatin1Char('/'));
}

} // namespace

DownloadStartupRecovery::DownloadStartupRecovery(StartupRecoveryDeps deps)
    : m_deps(std::move(deps))
{
}

void DownloadStartupRecovery::warn(const QString& line) const
{
    if (m_deps.log)
        m_deps.log(LogLevel::warning, line);
    else
        appLogger().warning(line);
}

QCoro::Task<Result<qint64>> DownloadStartupRecovery::recoverDownloadsOnStartup()
{
    auto self = shared_from_this();
    // An exception that escapes recover() comes back to the caller as a failed Result through
    // runCatching.
    std::function<QCoro::Task<qint64>()> action = [self]() { return self->recover(); };
    auto run = runCatching<qint64>(std::move(action));
    co_return co_await std::move(run);
}

QCoro::Task<qint64> DownloadStartupRecovery::recover()
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    QList<Row> firstGroup;
    for (const auto& stored : co_await data.getDownloadsByStatuses(kInterrupted))
        firstGroup.append({DownloadMapper::toDomain(stored), !stored.boolean(QStringLiteral("history_visible"))});
    // firstGroup stays as read, before any recovery, and is used again below to protect
    // workspaces. The hidden waiting rows join only the working list.
    QList<Row> rows = firstGroup;
    const QList<DownloadStatus> waiting = {DownloadStatus::waitingForNetwork};
    for (const auto& stored : co_await data.getDownloadsByStatuses(waiting)) {
        // A visible row waiting for the network is left as it is; a hidden one is added with its
        // hidden flag set, so recoverRow can cancel it.
        if (!stored.boolean(QStringLiteral("history_visible")))
            rows.append({DownloadMapper::toDomain(stored), true});
    }
    qint64 count = 0;
    for (const Row& row : rows)
        count += co_await recoverRow(row);
    // The spared list must exist before the cleanup, which would otherwise have no way to tell a
    // requeued row's folder from a leftover one.
    const QStringList spared = co_await protectedWorkspaces(firstGroup);
    // Cleanup is best effort: an error here skips the rest of this block, but the recovered count
    // is still returned and the dangling paths are still tidied.
    try {
        co_await m_deps.ytdlp->cleanupTempDownloads(spared);
        co_await retireSettledWorkspaces(spared);
    } catch (...) {
    }
    // Runs after the folders are removed, so rows whose folder has just gone are caught in the
    // same startup.
    co_await clearDanglingTempDirPaths();
    co_return count;
}

QCoro::Task<int> DownloadStartupRecovery::recoverRow(Row row)
{
    auto self = shared_from_this();
    // The reference points into the coroutine's own by-value copy of the row, so it stays valid
    // across every suspension below.
    const DownloadEntity& r = row.entity;
    auto& data = m_deps.repository->localDataSource();
    auto awaiting = data.getDaemonOwnership(r.id);
    // A row the daemon owns is not touched or counted, whatever its status; this has to come
    // before the checks that write to the store.
    if (co_await std::move(awaiting))
        co_return 0;
    const bool nativePost = r.downloadMethod == DownloadMethod::directPostOnce;
    // A one-shot POST must not be sent twice. A ytdlpPostOnce row fails in whatever status it was
    // found, while a directPostOnce row fails here only if it was downloading or paused; a pending
    // or queued one may not have been sent yet and goes on to the replay check.
    if (r.downloadMethod == DownloadMethod::ytdlpPostOnce
        || (nativePost && (r.status == DownloadStatus::downloading || r.status == DownloadStatus::paused))) {
        co_await fail(r.id, QStringLiteral("The app was interrupted after the browser POST request started; replay is disabled."));
        if (nativePost)
            co_await m_deps.repository->deleteBrowserSecrets(std::nullopt, r.id, std::nullopt);
        co_return 0;
    }
    // Stays false when no replay check was supplied, so a pending or queued native POST then fails
    // instead of being requeued.
    bool replayable = false;
    if (nativePost && m_deps.hasReplayablePost)
        replayable = co_await m_deps.hasReplayablePost(r.id, r.url);
    if (nativePost && (r.status == DownloadStatus::pending || r.status == DownloadStatus::queued) && !replayable) {
        co_await fail(r.id, QStringLiteral("The browser POST request is no longer available; replay is disabled."));
        co_await m_deps.repository->deleteBrowserSecrets(std::nullopt, r.id, std::nullopt);
        co_return 0;
    }
    if (r.downloadMethod == DownloadMethod::galleryDl && !(m_deps.gallery && m_deps.gallery->hasReadablePlan(r))) {
        const QString message = galleryFailureMessage(
            r.errorMessage, QStringLiteral("This older gallery download has no saved retry data. Start it again from the source."));
        co_await fail(r.id, message);
        co_return 0;
    }
    // A promotion receipt is handled ahead of the hidden and paused checks, so a row with one goes
    // to finishPromotion even if it was paused or hidden. The test also guarantees the tempDirPath
    // that finishPromotion dereferences.
    if (r.downloadMethod == DownloadMethod::ytdlp && isYouTubeUrl(r.url) && r.tempDirPath
        && m_deps.youtube->hasPromotionReceipt(*r.tempDirPath))
        co_return co_await finishPromotion(r);
    if (row.hidden) {
        co_await cancelHidden(r);
        co_return 0;
    }
    // A row waiting for its scheduled time never started: it keeps waiting.
    if (r.status == DownloadStatus::paused || (r.status == DownloadStatus::pending && r.scheduledAt))
        co_return 0;
    if (isConverting(r.status))
        co_return co_await recoverConversion(r);
    // What remains here is a visible row that was downloading, queued, or pending without a
    // scheduled time.
    co_return co_await recoverTransfer(r);
}

QCoro::Task<int> DownloadStartupRecovery::finishPromotion(DownloadEntity row)
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    const auto promotion = co_await m_deps.youtube->reconcilePromotion(*row.tempDirPath, row.id, row.savePath);
    if (!promotion) {
        co_await fail(row.id, QStringLiteral("The completed YouTube output promotion could not be reconciled. Existing files were preserved."));
        co_return 0;
    }
    const auto verdict = co_await m_deps.youtube->verifyPromotedOutput(promotion->outputPath, row.savePath);
    if (verdict.fatal) {
        co_await fail(row.id, verdict.storedFailure);
        co_return 0;
    }
    const QString filename = QFileInfo(promotion->outputPath).fileName();
    // Nothing is cleaned up until the completion is committed: if the commit is refused, the
    // browser secrets, the workspace and its stored path are left as they were, and the row is not
    // counted.
    if (!co_await m_deps.repository->commitCompletionIfActive(promotion->bytes, row.id, promotion->bytes, filename, row))
        co_return 0;
    if (promotion->usedHlsFallback) {
        DownloadMetadataUpdate label;
        label.qualityLabel = QStringLiteral("HLS fallback");
        // The row is already completed at this point, so failing to store the label must not undo
        // that or stop the cleanup below.
        try {
            co_await data.updateDownloadMetadata(row.id, label);
        } catch (...) {
        }
    }
    co_await m_deps.repository->deleteBrowserSecrets(row.browserIntentId, row.id, row.url);
    // The path is cleared only after the discard reports success; otherwise the row goes on naming
    // the folder.
    if (co_await m_deps.ytdlp->discardTempDownload(row.id, *row.tempDirPath))
        co_await data.updateTempDirPath(row.id, std::nullopt);
    co_return 1;
}

QCoro::Task<int> DownloadStartupRecovery::recoverConversion(DownloadEntity row)
{
    auto self = shared_from_this();
    const bool budgetLeft = row.retryCount < kRetryLimit;
    // Saved evidence that the conversion can be taken up again, a gallery output request or a
    // yt-dlp media checkpoint, requeues the row even when requeueing is switched off. Both still
    // need retry budget.
    if (row.downloadMethod == DownloadMethod::galleryDl && budgetLeft && m_deps.gallery
        && m_deps.gallery->planHasOutputRequest(row))
        co_return co_await requeue(row.id);
    if (row.downloadMethod == DownloadMethod::ytdlp && budgetLeft) {
        // A row without a stored path is checked in the durable workspace derived from its id.
        const QString workspace = row.tempDirPath.value_or(m_deps.ytdlp->durableWorkspaceFor(row.id));
        auto checking = m_deps.youtube->hasMediaOutputCheckpoint(workspace);
        if (co_await std::move(checking))
            co_return co_await requeue(row.id);
    }
    const bool requeueOff = m_deps.requeueOff && m_deps.requeueOff();
    // Without such evidence, only a yt-dlp row with budget left and requeueing allowed is tried
    // again; a direct download caught while converting, for example, fails here.
    if (row.downloadMethod != DownloadMethod::ytdlp || !budgetLeft || requeueOff) {
        co_await fail(row.id, QStringLiteral("App was interrupted during conversion"));
        co_return 0;
    }
    co_return co_await requeue(row.id);
}

QCoro::Task<int> DownloadStartupRecovery::recoverTransfer(DownloadEntity row)
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    YouTubeStartupCheckpoints::Checkpoint checkpoint;
    if (row.downloadMethod == DownloadMethod::ytdlp)
        checkpoint = co_await m_deps.youtube->reconcileCheckpoint(row.id, row.tempDirPath);
    // Checked before the retry budget, so a broken checkpoint is reported as such and the row is
    // never queued on top of it.
    if (checkpoint.applicable && !checkpoint.valid) {
        co_await fail(row.id, QStringLiteral("The saved YouTube recovery checkpoint could not be reconciled. The partial data was preserved."));
        co_return 0;
    }
    if (row.retryCount >= kRetryLimit) {
        const QString error = row.errorMessage.value_or(QString()).trimmed();
        const bool requeueOff = m_deps.requeueOff && m_deps.requeueOff();
        // This extra run is granted at exactly the limit. The increment takes the count past it,
        // so if the limit were 3, a count of 3 becomes 4 and another interruption at that count
        // ends in the failure branch.
        if (error.isEmpty() && row.retryCount == kRetryLimit && !requeueOff) {
            // Interrupted during its last automatic attempt: it runs once more.
            co_await data.incrementRetryCount(row.id);
        } else {
            // A stored error wins, since it says more than the interruption does. With no stored
            // error the text depends on whether requeueing is off.
            const QString message = !error.isEmpty() ? error
                : requeueOff                        ? QStringLiteral("Maximum retry attempts reached")
                                                    : QStringLiteral("App was interrupted during download");
            co_await fail(row.id, message);
            warn(QStringLiteral("♻️ Download #%1 was stale but already exceeded max retries (%2); marking failed instead of re-queueing.")
                     .arg(row.id)
                     .arg(kRetryLimit));
            co_return 0;
        }
    }
    std::optional<qint64> directBytes;
    if (row.downloadMethod == DownloadMethod::direct && row.tempDirPath && QFileInfo(*row.tempDirPath).isDir()) {
        const auto measured = co_await DirectDownloadWorkspace::partialBytes(row.filename, *row.tempDirPath);
        // An existing folder counts as a partial even when nothing could be measured: the value
        // becomes 0 but the optional is set, so the row keeps its workspace path.
        directBytes = measured.value_or(0);
    }
    bool hasPartial = directBytes.has_value();
    if (!hasPartial && row.tempDirPath) {
        auto looking = m_deps.youtube->hasWorkingMediaPartial(*row.tempDirPath);
        hasPartial = co_await std::move(looking);
    }
    // A gallery row carries its old error through the requeue, because recoverRow passes it to
    // galleryFailureMessage if the plan cannot be read at a later start. Other methods are queued
    // without one.
    const std::optional<QString> keptError =
        row.downloadMethod == DownloadMethod::galleryDl ? row.errorMessage : std::nullopt;
    co_await data.updateDownloadStatus(row.id, DownloadStatus::queued, keptError);
    if (hasPartial) {
        // Measured bytes come first, then the checkpoint, then the stored figure. A direct
        // download with 500 bytes on disk restarts at 500 even if its row says 800.
        const qint64 bytes = directBytes ? *directBytes : checkpoint.applicable ? checkpoint.checkpointBytes : row.downloadedBytes;
        co_await data.updateDownloadProgress(row.id, bytes, 0);
    } else {
        if (row.tempDirPath)
            co_await data.updateTempDirPath(row.id, std::nullopt);
        co_await data.updateDownloadProgress(row.id, 0, 0);
    }
    co_return 1;
}

QCoro::Task<int> DownloadStartupRecovery::requeue(qint64 id)
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    // The attempt is counted before the status changes, so an app killed between the two writes
    // has still spent it. That keeps a conversion that crashes the app from being requeued without
    // limit.
    co_await data.incrementRetryCount(id);
    co_await data.updateDownloadStatus(id, DownloadStatus::queued);
    co_return 1;
}

QCoro::Task<> DownloadStartupRecovery::fail(qint64 id, QString message)
{
    auto self = shared_from_this();
    co_await m_deps.repository->localDataSource().updateDownloadStatus(id, DownloadStatus::failed, message);
}

QCoro::Task<> DownloadStartupRecovery::cancelHidden(DownloadEntity row)
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    co_await data.updateDownloadStatus(row.id, DownloadStatus::cancelled);
    co_await m_deps.repository->deleteBrowserSecrets(row.browserIntentId, row.id, row.url);
    if (!row.tempDirPath)
        co_return;
    const QString workspace = *row.tempDirPath;
    if (co_await m_deps.ytdlp->discardTempDownload(row.id, workspace)) {
        co_await data.updateTempDirPath(row.id, std::nullopt);
        co_return;
    }
    // The recursive delete below acts on a path read from the store, so the folder must first be
    // recognised as this row's own direct-download workspace.
    if (!DirectDownloadWorkspace::isOwnWorkspace(row.id, row.savePath, workspace))
        co_return;
    const QFileInfo entry(workspace);
    // A symbolic link is refused because deleting through it would empty the folder it points to.
    if (entry.isSymLink() || !entry.isDir())
        co_return;
    if (QDir(workspace).removeRecursively() && !QFileInfo::exists(workspace))
        co_await data.updateTempDirPath(row.id, std::nullopt);
    else
        warn(QStringLiteral("Hidden download #%1 keeps its partial data: the workspace could not be deleted").arg(row.id));
}

QCoro::Task<QStringList> DownloadStartupRecovery::protectedWorkspaces(QList<Row> firstGroup)
{
    auto self = shared_from_this();
    QMap<qint64, DownloadEntity> byId;
    for (const auto& stored : co_await m_deps.repository->localDataSource().getDownloadsWithTempDir()) {
        const DownloadEntity row = DownloadMapper::toDomain(stored);
        byId.insert(row.id, row);
    }
    // The earlier snapshots replace the fresh rows on purpose. A row that was downloading and has
    // just been failed is settled in the store, but its snapshot still says downloading, so its
    // partial data is spared in this startup.
    for (const Row& row : firstGroup)
        byId.insert(row.entity.id, row.entity);
    QStringList spared;
    for (const DownloadEntity& row : byId) {
        if (!row.tempDirPath || row.tempDirPath->isEmpty())
            continue;
        // An unsettled row protects its folder without further checks; a settled one does so only
        // if the folder is reported as recoverable.
        if (!isSettled(row.status) || co_await m_deps.youtube->hasRecoverableTempDirectory(row))
            spared.append(*row.tempDirPath);
    }
    // A requeued or paused row may resume from its durable workspace even
    // when the row names none (a media checkpoint, or a pointer cleared above).
    for (const Row& row : firstGroup)
        spared.append(m_deps.ytdlp->durableWorkspaceFor(row.entity.id));
    co_return spared;
}

// The folders of a completed or cancelled download hold nothing a later run
// takes up: an attempt killed with the app leaves its own beside the one that
// finished, and a kill after the completed write leaves the last. They go at
// once, not after the day the sweep gives folders it knows nothing of.
QCoro::Task<> DownloadStartupRecovery::retireSettledWorkspaces(QStringList spared)
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    QSet<QString> kept;
    for (const QString& path : spared)
        kept.insert(normalisedLower(path));
    // The leading digits name the owning row: "42_abc" belongs to download 42, while "abc_42" and
    // "42" do not match and are skipped.
    static const QRegularExpression owner(QStringLiteral("^([0-9]+)_"));
    const auto entries = QDir(m_deps.ytdlp->temporaryRoot()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const auto match = owner.match(entry.fileName());
        if (entry.isSymLink() || !match.hasMatch() || kept.contains(normalisedLower(entry.absoluteFilePath())))
            continue;
        const qint64 id = match.captured(1).toLongLong();
        const auto stored = co_await data.getDownloadById(id);
        if (!stored)
            continue;
        const DownloadStatus status = DownloadMapper::toDomain(*stored).status;
        // Failed rows are excluded, so their partial data survives this pass even when the folder
        // is not on the spared list.
        if (status == DownloadStatus::completed || status == DownloadStatus::cancelled)
            co_await m_deps.ytdlp->discardTempDownload(id, entry.absoluteFilePath());
    }
}

QCoro::Task<> DownloadStartupRecovery::clearDanglingTempDirPaths()
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    const QString root = m_deps.ytdlp->temporaryRoot();
    try {
        for (const auto& stored : co_await data.getDownloadsWithTempDir()) {
            const DownloadEntity row = DownloadMapper::toDomain(stored);
            // A path is a candidate only if the row is settled and not vaulted, and the path lies
            // under the temporary root and is missing on disk. A missing folder elsewhere, such as
            // on an unplugged drive, keeps its pointer.
            if (!row.tempDirPath || row.tempDirPath->isEmpty() || stored.boolean(QStringLiteral("is_vaulted"))
                || !isSettled(row.status) || !isInside(*row.tempDirPath, root) || QFileInfo::exists(*row.tempDirPath))
                continue;
            // The list was read before several suspensions, so the row is read again. The path is
            // cleared only if it is unchanged and the row is still settled; a download restarted
            // meanwhile keeps its workspace.
            const auto again = co_await data.getDownloadById(row.id);
            if (!again)
                continue;
            const DownloadEntity current = DownloadMapper::toDomain(*again);
            if (current.tempDirPath == row.tempDirPath && isSettled(current.status))
                co_await data.updateTempDirPath(row.id, std::nullopt);
        }
    } catch (...) {
        // The first error ends this tidy-up; nothing depends on it.
    }
}

} // namespace korvel

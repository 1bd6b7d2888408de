/*
 * Carries out the repository's writes over the life of a download: creating the row, completing or
 * failing it, and changing its status, location, schedule or priority. The SQL is left to the
 * local data source, while this code decides which write is allowed and wraps the work so that
 * callers receive a Result. Creation checks the vault, then the folder, then assembles the row
 * from the request, the held playlist note and the current scopes. Completion and failure contain
 * slow awaits during which a cancel or pause may land, so they read the row again or use
 * conditional writes.
 */
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/file_utils.h"
#include "features/download_runtime/data/download_store/daemon_ownership_rules.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/download_store_steps.h"
#include "features/ytdlp/domain/download_error_classifier.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/domain/runtime/download_group_ids.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"

#include <QDir>
#include <QRegularExpression>

namespace korvel {

namespace {

// The statuses from which updateDownloadStatus may move a row to downloading. Since downloading is
// itself listed, a repeated start passes, while a completed, failed or cancelled row refuses it.
const QList<DownloadStatus> kStartable = {DownloadStatus::pending, DownloadStatus::queued,
                                          DownloadStatus::downloading, DownloadStatus::paused,
                                          DownloadStatus::waitingForNetwork};

// waitsForNetwork and settledDuringProbe both rely on this one set: the first probes the internet
// only for these codes, and the second reads the row again only for them. A code added here
// changes both.
bool isNetworkFailure(DownloadErrorCode code) {
    return code == DownloadErrorCode::networkOffline || code == DownloadErrorCode::networkTimeout ||
           code == DownloadErrorCode::connectionRefused;
}

// The playlist and TikTok source that a new row records, and where the library files it.
void addSourceContext(DownloadInsert& row, const std::optional<PlaylistPlacement>& playlist,
                      const std::optional<DownloadSourceIdentityScope>& identity,
                      const std::optional<LibraryFiling>& library, bool isVaultDownload) {
    using namespace DownloadGroupIds;
    // Stays empty when the group id has neither known form. Then no source kind is derived from
    // the playlist, and its group id is not recorded as a selection id below.
    std::optional<QString> playlistKind;
    if (playlist) {
        row.playlistId = playlist->groupId;
        row.playlistTitle = playlist->title;
        row.playlistIndex = playlist->position;
        if (isSourcePlaylistSelectionId(playlist->groupId))
            playlistKind = QStringLiteral("youtube_playlist");
        else if (isBatchDownloadGroupId(playlist->groupId))
            playlistKind = QStringLiteral("batch");
    }
    // A given identity wins as a whole: its kind is copied even when the playlist would suggest
    // another. Its source id and selection id are different, because the two checks below fill
    // them from the playlist when they are missing or empty.
    if (identity) {
        row.sourceKind = identity->sourceKind;
        row.sourceId = identity->sourceId;
        row.sourceSelectionId = identity->sourceSelectionId;
        row.sourceCollectionUrl = identity->sourceCollectionUrl;
    } else {
        row.sourceKind = playlistKind;
    }
    // With a group id G and an identity whose source id is empty, the id derived from G is stored.
    // With a source id already present, G is not used here.
    if (playlist && (!row.sourceId || row.sourceId->isEmpty()))
        row.sourceId = stableSourceIdForSelection(playlist->groupId);
    // Requires playlistKind as well, so that a group id of an unrecognised form still gives a
    // source id above but never a selection id.
    if (playlist && playlistKind && (!row.sourceSelectionId || row.sourceSelectionId->isEmpty()))
        row.sourceSelectionId = playlist->groupId;
    // A vault download never joins a library collection or a user playlist.
    if (library && !isVaultDownload) {
        row.libraryCollectionId = library->collectionId;
        row.userPlaylistId = library->userPlaylistId;
        row.newUserPlaylistId = library->newUserPlaylistId;
        row.newUserPlaylistTitle = library->newUserPlaylistTitle;
    }
}

// Copies what the request states outright. The playlist, source and library fields stay unset
// here, since they may come from the held note or the creation scopes, and addSourceContext fills
// them afterwards.
DownloadInsert insertFor(const NewDownload& d) {
    DownloadInsert row;
    row.url = d.url;
    row.filename = d.filename;
    row.savePath = d.savePath;
    row.status = d.initialStatus;
    row.platform = d.platform;
    row.downloadMethod = d.downloadMethod;
    row.sourceUrl = d.sourceUrl;
    row.title = d.title;
    row.browserIntentId = d.browserIntentId;
    row.thumbnail = d.thumbnail;
    row.uploader = d.uploader;
    row.duration = d.duration;
    row.viewCount = d.viewCount;
    row.uploadDate = d.uploadDate;
    row.qualityLabel = d.qualityLabel;
    row.chaptersJson = d.chaptersJson;
    row.sectionStartMs = d.sectionStartMs;
    row.sectionEndMs = d.sectionEndMs;
    row.executionPlanJson = d.executionPlanJson;
    row.errorMessage = d.errorMessage;
    row.vaultReservationId = d.vaultReservationId;
    return row;
}

} // namespace

// Runs before a row exists, so it can go only by the reservation id and the path. A download
// without a reservation passes through here too, with an empty id, which lets the admission judge
// its path.
QCoro::Task<> DownloadRepositoryImpl::guardVaultCreate(QString savePath,
                                                       std::optional<QString> vaultReservationId) {
    co_await m_deps.vaultAdmission->validate(vaultReservationId, savePath);
}

// By now the row has an id, so the binding is looked up through it and compared with the path the
// row itself holds. No reservation id is needed at this point.
QCoro::Task<> DownloadRepositoryImpl::guardVaultDispatch(DownloadEntity row) {
    co_await m_deps.vaultAdmission->validateBound(row.id, row.savePath);
}

// The closure holds a shared pointer to the repository, so the object outlives the awaits in
// createRow even if the caller drops it. What createRow throws comes back in the Result.
QCoro::Task<Result<DownloadEntity>> DownloadRepositoryImpl::createDownload(NewDownload download) {
    return runCatching<DownloadEntity>(
        [self = shared_from_this(), download] { return self->createRow(download); });
}

QCoro::Task<DownloadEntity> DownloadRepositoryImpl::createRow(NewDownload download) {
    // The row is read back instead of being built from the request, so the entity returned to the
    // caller carries what the database stored, its new id included.
    const qint64 id = co_await insertRow(download);
    const auto row = co_await withTransientSqliteRetry<std::optional<Download>>(
        QStringLiteral("read created download row"), readAction(id));
    if (!row)
        throw AppException::download(QStringLiteral("Failed to create download"));
    co_return DownloadMapper::toDomain(*row);
}

// Hands the retry helper a way to start a read, not a running task: a coroutine task runs once, so
// each attempt needs a fresh one. The closure keeps the data source alive by itself.
std::function<QCoro::Task<std::optional<Download>>()> DownloadRepositoryImpl::readAction(qint64 id) {
    return [local = m_deps.localDataSource, id] { return local->getDownloadById(id); };
}

// Works like readAction. The row is held by value in the closure, so a repeated attempt inserts
// the same values as the first.
std::function<QCoro::Task<qint64>()> DownloadRepositoryImpl::insertAction(DownloadInsert row) {
    return [local = m_deps.localDataSource, row] { return local->insertDownload(row); };
}

// The order matters. The vault check comes first, so a refused reservation leaves no new folder
// behind; the folder checks come before the insert, so a folder that cannot be used leaves no row
// behind.
QCoro::Task<qint64> DownloadRepositoryImpl::insertRow(NewDownload d) {
    co_await guardVaultCreate(d.savePath, d.vaultReservationId);
    const bool isVault = d.vaultReservationId.has_value();
    // Only a file system failure is turned into a permission error; an exception of another type
    // leaves the method unchanged.
    std::optional<QString> folderFailure;
    try {
        co_await FileUtils::ensureDirectoryExists(d.savePath);
    } catch (const FileSystemException& e) {
        folderFailure = e.message();
    }
    if (folderFailure) {
        // A vault download reports a fixed code without the path or the system's message, while an
        // ordinary one reports both. The write check below follows the same rule.
        if (isVault)
            throw AppException::permission(QStringLiteral("vault_staging_unavailable"));
        throw AppException::permission(QStringLiteral("Cannot access download folder: ") + *folderFailure,
                                       d.savePath);
    }
    // A folder that exists, or was just made, may still refuse writes, so this is checked
    // separately before a row is inserted.
    if (!co_await FileUtils::canWriteToDirectory(d.savePath)) {
        if (isVault)
            throw AppException::permission(QStringLiteral("vault_staging_unavailable"));
        throw AppException::permission(QStringLiteral("No write permission to download folder"), d.savePath);
    }

    // A start that carries its placement leaves the batch's held note for its own row.
    const auto& holder = m_deps.playlistContextHolder;
    const bool heldNote = !d.playlistPlacement && holder;
    // The note is only peeked at here. Should the insert below throw, it is still held for this
    // address and a later attempt can use it.
    const auto playlist = heldNote ? holder->peek(d.url) : d.playlistPlacement;
    const auto& scopes = m_deps.creationScopes;
    DownloadInsert row = insertFor(d);
    // The request's own identity comes first, then that of the current scope, then none. The
    // library filing below is chosen in the same order.
    const auto identity =
        d.sourceIdentity ? d.sourceIdentity : (scopes ? scopes->currentSourceIdentity() : std::nullopt);
    const auto filing =
        d.libraryFiling ? d.libraryFiling : (scopes ? scopes->currentLibraryOrganization() : std::nullopt);
    addSourceContext(row, playlist, identity, filing, isVault);
    const qint64 id =
        co_await withTransientSqliteRetry<qint64>(QStringLiteral("insert download row"), insertAction(row));
    // Consumed after the insert has succeeded, and only if this row actually took the note. A
    // request that brought its own placement skips this and leaves the holder as it was.
    if (heldNote && playlist)
        holder->consume(d.url);
    co_return id;
}

// Rows fetched by gallery-dl are verified before they may count as complete, provided an integrity
// service is set. Other rows, and calls for which no row is found, go straight to the conditional
// commit.
QCoro::Task<Result<Unit>> DownloadRepositoryImpl::completeDownload(qint64 id, qint64 downloadedBytes,
                                                                   qint64 totalBytes,
                                                                   std::optional<QString> filename) {
    return unitResult([self = shared_from_this(), id, downloadedBytes, totalBytes, filename]() -> QCoro::Task<> {
        const auto row = co_await self->readRow(id);
        if (row && row->downloadMethod == DownloadMethod::galleryDl && self->m_deps.fileIntegrityService) {
            // The name passed in wins over the stored one. With save path /d, stored name a.jpg
            // and passed name b.jpg, the file checked is /d/b.jpg.
            const QString path = QDir(row->savePath).filePath(filename.value_or(row->filename));
            std::optional<double> sourceSeconds;
            if (row->duration)
                sourceSeconds = double(*row->duration);
            const FileIntegrityResult check =
                co_await self->m_deps.fileIntegrityService->verifyFile(path, false, false, sourceSeconds);
            if (check.isFatal) {
                const DownloadErrorCode code = check.errorCode.value_or(DownloadErrorCode::ffmpegError);
                const QString reason =
                    check.reason.value_or(QStringLiteral("Downloaded file failed integrity check"));
                // Stores the new name before the failure is written, so the failed row points at
                // the file that was checked and not at the earlier name.
                if (filename)
                    co_await self->m_deps.localDataSource->updateLocation(id, *filename, row->savePath);
                co_await self->failDownload(id, reason, code);
                // Read again because the row may have changed while the check ran. The output is
                // deleted if the check asks for that or the row now reads cancelled; otherwise the
                // file stays. The earlier snapshot still supplies the row for the deletion.
                const auto after = co_await self->readRow(id);
                if (check.discardOutput || (after && after->status == DownloadStatus::cancelled))
                    co_await self->deleteCancelledOperationOutput(*row, path);
                // Thrown although the failure is already stored, so that the caller gets an error
                // and the completion commit below is not reached.
                throw AppException::download(DownloadErrorCodeX::toStoredMessage(code, reason));
            }
        }
        co_await self->commitCompletionIfActive(downloadedBytes, id, totalBytes, filename, row);
        // Reached whether or not the commit took effect, as its answer is not used here. Without a
        // row only the id is known, so the intent id and the address are passed empty.
        if (row)
            co_await self->deleteBrowserSecrets(row->browserIntentId, id, row->url);
        else
            co_await self->deleteBrowserSecrets(std::nullopt, id, std::nullopt);
    });
}

// Answers true when the conditional write completed the row. When it did not, the row is read
// again to learn why, and false is returned.
QCoro::Task<bool> DownloadRepositoryImpl::commitCompletionIfActive(qint64 downloadedBytes, qint64 id,
                                                                   qint64 totalBytes,
                                                                   std::optional<QString> filename,
                                                                   std::optional<DownloadEntity> snapshot) {
    // The snapshot supplies the folder and file name for the clean-up below. It is taken before
    // the commit, and completeDownload passes its own to spare this read.
    if (!snapshot)
        snapshot = co_await readRow(id);
    if (co_await m_deps.localDataSource->completeDownloadIfActive(id, downloadedBytes, totalBytes, filename))
        co_return true;
    // A refused commit does not by itself mean a cancel. Only a row that now reads cancelled has
    // its output deleted; in another state, such as paused, the file is kept.
    const auto now = co_await readRow(id);
    if (now && now->status == DownloadStatus::cancelled && snapshot) {
        const QString output = QDir(snapshot->savePath).filePath(filename.value_or(snapshot->filename));
        co_await deleteCancelledOperationOutput(*snapshot, output);
    }
    co_return false;
}

// The error code is settled in order: the given code, the classification message, a code already
// present in the error text, and last a classification of that text. The classification message
// only helps to choose the code; errorMessage is what gets stored.
QCoro::Task<Result<Unit>> DownloadRepositoryImpl::failDownload(qint64 id, QString errorMessage,
                                                               std::optional<DownloadErrorCode> errorCode,
                                                               std::optional<QString> classificationMessage) {
    return unitResult([this, id, errorMessage, errorCode, classificationMessage]() -> QCoro::Task<> {
        const auto row = co_await readRow(id);
        DownloadErrorCode code;
        if (errorCode)
            code = *errorCode;
        else if (classificationMessage)
            code = DownloadErrorClassifier::classifyMessage(*classificationMessage);
        else if (const auto stored = DownloadErrorCodeX::fromStoredMessage(errorMessage))
            code = *stored;
        else
            code = DownloadErrorClassifier::classifyMessage(errorMessage);
        const QString stored =
            storedDownloadFailure(row && looksLikeVaultInboxPath(row->savePath), code, errorMessage);
        // This may wait for a reachability probe. The status to compare against comes from the row
        // read above, before the wait, so a change made during the probe shows up in
        // settledDuringProbe.
        const bool park = co_await waitsForNetwork(code, row);
        const auto statusBefore = row ? std::optional(row->status) : std::nullopt;
        // A pause, cancel or completion that arrived during the probe stands: nothing is written
        // over it, and the call still counts as a success.
        if (co_await settledDuringProbe(id, code, statusBefore))
            co_return;
        // A parked row keeps the failure text beside its waiting status. As waitingForNetwork is
        // in kStartable, it can later go straight back to downloading.
        if (park)
            co_await m_deps.localDataSource->updateDownloadStatus(id, DownloadStatus::waitingForNetwork,
                                                                  stored);
        else
            co_await m_deps.localDataSource->failDownload(id, stored);
    });
}

// Decides whether a failure parks the row until the network returns or fails it outright. The
// order of the checks gives the precedence.
QCoro::Task<bool> DownloadRepositoryImpl::waitsForNetwork(DownloadErrorCode code,
                                                          std::optional<DownloadEntity> row) {
    if (isOneShotPostMethod(row ? row->downloadMethod : QString()))
        co_return false;
    // Without a probe the code alone decides. networkOffline parks the row, whereas networkTimeout
    // and connectionRefused fail it, since those can also come from the server's side.
    if (!m_deps.isInternetReachable)
        co_return code == DownloadErrorCode::networkOffline;
    if (!isNetworkFailure(code))
        co_return false;
    // With a probe available, a live recording fails without being parked, even if the internet is
    // down.
    if (row && isLiveRecording(*row))
        co_return false;
    // A timeout while the internet answers within the limit gives false, so the row fails. The
    // same timeout with no answer parks it.
    co_return !co_await internetReachableWithin(kReachabilityProbeLimitMs);
}

QCoro::Task<bool> DownloadRepositoryImpl::settledDuringProbe(qint64 id, DownloadErrorCode code,
                                                             std::optional<DownloadStatus> statusBefore) {
    // No probe ran in these cases, so there was no long wait to account for and the extra read is
    // spared.
    if (!m_deps.isInternetReachable || !isNetworkFailure(code))
        co_return false;
    const auto row = co_await readRow(id);
    // Only a change counts. Downloading before and paused now answers true below; paused both
    // before and now answers false, so the failure is written after all.
    if (!row || row->status == statusBefore)
        co_return false;
    co_return row->status == DownloadStatus::paused || row->status == DownloadStatus::cancelled ||
        row->status == DownloadStatus::completed;
}

// Only the move to downloading is conditional. Other statuses are written whatever the row holds
// at that moment.
QCoro::Task<Result<Unit>> DownloadRepositoryImpl::updateDownloadStatus(qint64 id, DownloadStatus status,
                                                                       std::optional<QString> errorMessage) {
    return unitResult([this, id, status, errorMessage]() -> QCoro::Task<> {
        if (status != DownloadStatus::downloading) {
            co_await m_deps.localDataSource->updateDownloadStatus(id, status, errorMessage);
            co_return;
        }
        // The check of the current status and the write happen in one database job, so a cancel
        // that landed first is not overwritten. A refusal becomes an error, which tells the caller
        // that the start did not take place.
        if (!co_await m_deps.localDataSource->transitionDownloadStatusIfCurrent(kStartable, id, status,
                                                                                errorMessage))
            throw AppException::download(QStringLiteral("The download changed state before it could start."));
    });
}

QCoro::Task<Result<Unit>> DownloadRepositoryImpl::updateDownloadProgress(qint64 id, qint64 downloadedBytes,
                                                                         qint64 speed, qint64 totalBytes) {
    return unitResult([this, id, downloadedBytes, speed, totalBytes]() -> QCoro::Task<> {
        co_await m_deps.localDataSource->updateDownloadProgressWithTotal(id, downloadedBytes, speed,
                                                                         totalBytes);
    });
}

// An absent value leaves its column as stored, and a call with all four absent writes nothing.
QCoro::Task<Result<Unit>> DownloadRepositoryImpl::updateDownloadMetadata(
    qint64 id, std::optional<QString> title, std::optional<QString> thumbnail,
    std::optional<QString> uploader, std::optional<QString> qualityLabel) {
    DownloadMetadataUpdate metadata{title, thumbnail, uploader, qualityLabel};
    return unitResult([this, id, metadata]() -> QCoro::Task<> {
        co_await m_deps.localDataSource->updateDownloadMetadata(id, metadata);
    });
}

QCoro::Task<Result<Unit>> DownloadRepositoryImpl::updateTempDirPath(qint64 id,
                                                                    std::optional<QString> tempDirPath) {
    return unitResult([this, id, tempDirPath]() -> QCoro::Task<> {
        co_await m_deps.localDataSource->updateTempDirPath(id, tempDirPath);
    });
}

// The row must exist, and the vault admission must accept the new path for it, before anything is
// written. The admission sees the path being set, not the stored one.
QCoro::Task<Result<Unit>> DownloadRepositoryImpl::updateLocation(qint64 id, QString filename,
                                                                 QString savePath) {
    return unitResult([this, id, filename, savePath]() -> QCoro::Task<> {
        co_await requireRow(id);
        co_await m_deps.vaultAdmission->validateBound(id, savePath);
        co_await m_deps.localDataSource->updateLocation(id, filename, savePath);
    });
}

QCoro::Task<Result<Unit>> DownloadRepositoryImpl::updateScheduledAt(qint64 id,
                                                                    std::optional<QDateTime> scheduledAt) {
    return unitResult([this, id, scheduledAt]() -> QCoro::Task<> {
        co_await m_deps.localDataSource->updateScheduledAt(id, scheduledAt);
    });
}

QCoro::Task<Result<Unit>>
DownloadRepositoryImpl::updateRecurrenceRuleJson(qint64 id, std::optional<QString> recurrenceRuleJson) {
    return unitResult([this, id, recurrenceRuleJson]() -> QCoro::Task<> {
        // Clearing a rule is always allowed; only a new rule must not schedule a vault download.
        if (recurrenceRuleJson && !recurrenceRuleJson->isEmpty()) {
            // Either sign is enough to refuse the rule: a direct vault binding for the id, or a
            // save path that looks like the vault's inbox.
            const DownloadEntity row = co_await requireRow(id);
            if (co_await m_deps.vaultAdmission->hasDirectBinding(id) || looksLikeVaultInboxPath(row.savePath))
                throw AppException::validation(QStringLiteral("vault_recurring_schedule_unsupported"));
        }
        co_await m_deps.localDataSource->updateRecurrenceRuleJson(id, recurrenceRuleJson);
    });
}

QCoro::Task<Result<Unit>> DownloadRepositoryImpl::updateUrl(qint64 id, QString url) {
    return unitResult(
        [this, id, url]() -> QCoro::Task<> { co_await m_deps.localDataSource->updateUrl(id, url); });
}

QCoro::Task<Result<Unit>> DownloadRepositoryImpl::updateIsWatched(qint64 id, bool watched) {
    return unitResult([this, id, watched]() -> QCoro::Task<> {
        // The flag is only ever set: an unwatched download is one nobody opened yet.
        if (watched)
            co_await m_deps.localDataSource->updateIsWatched(id);
    });
}

// The daemon is told before the row is changed, so if that call throws, the stored priority stays
// as it was. A download without an ownership link skips the daemon and only has its row updated.
QCoro::Task<Result<Unit>> DownloadRepositoryImpl::updatePriority(qint64 id, int priority) {
    return unitResult([data = m_deps.localDataSource, daemon = m_deps.daemonOwnership, id,
                       priority]() -> QCoro::Task<> {
        auto awaiting = data->getDaemonOwnership(id);
        if (co_await std::move(awaiting)) {
            if (!daemon)
                throw AppException::download(QStringLiteral("The download daemon service is unavailable"));
            // The daemon gets one of three levels while the row keeps the exact number: a priority
            // of 3 is sent as 90 and stored as 3, 0 is sent as 50, and -2 as 10.
            co_await daemon->setPriority(id, DaemonOwnershipRules::daemonPriorityFor(priority));
        }
        co_await data->updatePriority(id, priority);
    });
}

} // namespace korvel

/*
 * Moves a completed download into the vault and undoes the work if it fails before the commit.
 * moveToVault checks the key and the reset gate, then hands the work to m_inFlight, which runs
 * runMove and through it moveInternal. That resolves the files, obtains a capacity reservation,
 * journals an operation, encrypts and publishes the objects, commits the item and finally deletes
 * the plain files. The commit is the turning point: a failure before it discards the objects,
 * while a failure after it keeps the item and marks it. File work goes to worker threads, and
 * errors reach the caller as short codes.
 */
#include "features/vault/data/vault_move_service.h"

#include "core/database/app_database.h"
#include "core/errors/result.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_publication.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "features/conversion/data/conversion_job_queries.h"
#include "features/download_runtime/data/download_store/engine_link_queries.h"
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/domain/vault_errors.h"
#include "features/vault/data/vault_path_resolver.h"
#include "features/vault/data/vault_repository.h"
#include "features/download_runtime/data/download_store/media_queries.h"
#include "features/download_runtime/data/download_store/download_queries.h"

#include <stdexcept>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <sys/stat.h>

namespace korvel::vault {

namespace {

// The save_path column may hold the file itself or its folder. With filename "clip.mp4",
// "/home/u/Videos/clip.mp4" gives "/home/u/Videos", and "/home/u/Videos" comes back unchanged. An
// empty path stays empty.
QString vaultMoveDirectory(const TableRow& row) {
    const QString savePath = row.text(QStringLiteral("save_path"));
    if (savePath.isEmpty())
        return savePath;
    const QFileInfo info(QDir::cleanPath(savePath));
    return info.fileName() == row.text(QStringLiteral("filename")) ? info.path() : savePath;
}

// Must be given the row as it was read before the commit, because createItem is where the download
// row loses its details.
VaultMetadata vaultMetadataOf(const TableRow& row, QStringList tags, const QList<VaultObjectManifestEntry>& objects,
                              const QString& directory) {
    const auto text = [&row](const char* column) { return row.optText(QLatin1String(column)); };
    VaultMetadata m;
    m.displayName = row.text(QStringLiteral("filename"));
    const qsizetype dot = m.displayName.lastIndexOf(QLatin1Char('.'));
    // The dot is kept and only the last one counts: "talk.tar.gz" gives ".gz". A name without a
    // dot gives an empty string, not an empty optional, so the JSON holds "" here and not null.
    m.extension = dot >= 0 ? m.displayName.mid(dot) : QString();
    m.originalDirectory = directory;
    m.url = text("url");
    m.sourceUrl = text("source_url");
    m.sourceKind = text("source_kind");
    m.sourceId = text("source_id");
    m.sourceSelectionId = text("source_selection_id");
    m.sourceCollectionUrl = text("source_collection_url");
    m.title = text("title");
    m.description = text("description");
    m.uploader = text("uploader");
    m.thumbnailUrl = text("thumbnail");
    m.platform = text("platform");
    m.userNote = text("user_note");
    m.tags = std::move(tags);
    m.playlistId = text("playlist_id");
    m.playlistTitle = text("playlist_title");
    m.playlistIndex = row.optInteger(QStringLiteral("playlist_index"));
    m.chaptersJson = text("chapters_json");
    m.duration = row.optInteger(QStringLiteral("duration"));
    m.viewCount = row.optInteger(QStringLiteral("view_count"));
    m.uploadDate = text("upload_date");
    // Relies on the manifest having the order of the resolved files; with no objects the hash
    // stays unset.
    if (!objects.isEmpty())
        m.sha256Primary = objects.first().sha256;
    m.objects = objects;
    return m;
}

// Deletes both possible files of every object; true only when none is left
// and nothing failed (a pipe or a socket there counts as a failure).
bool discardVaultObjects(const VaultPathResolver& paths, const QStringList& objectIds) {
    bool clean = true;
    for (const QString& id : objectIds) {
        // Both names are tried because a failed move may have stopped on either side of the
        // rename, and objects it never got to have neither file. Deleting a missing path is no
        // error, so those count as gone.
        for (const QString& path : {paths.tmpObjectFile(id), paths.objectFile(id)}) {
            struct stat info {};
            if (lstat(path.toLocal8Bit().constData(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
                clean = false;
                continue;
            }
            try {
                vaultRemoveTree(path);
            } catch (const FileSystemException&) {
                clean = false;
            }
            // exists() follows links and answers false for a dangling one, so the link itself has
            // to be asked about separately.
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                clean = false;
        }
    }
    return clean;
}

// Deletes each plain file; answers how many could not be deleted.
int deleteVaultPlainFiles(const QList<VaultCandidateFile>& files) {
    int failed = 0;
    for (const auto& file : files)
        if (!QFile::remove(file.path) && QFileInfo::exists(file.path))
            ++failed;
    return failed;
}

} // namespace

// Fills in defaults for the replaceable dependencies and builds the file resolver in two steps:
// first with an empty Io, then with the real one once m_deps is in place. A missing forgetImage
// throws std::invalid_argument.
VaultMoveService::VaultMoveService(Deps deps)
    : m_deps(std::move(deps))
    , m_files(VaultRelatedFileResolver::Io{}) {
    if (!m_deps.encrypt)
        m_deps.encrypt = &encryptFileOnWorker;
    if (!m_deps.uuid)
        m_deps.uuid = &newVaultUuid;
    if (!m_deps.syncFolder)
        m_deps.syncFolder = &syncFolderDurably;
    // A vaulted clip's picture left in the cache would show what the vault hides.
    if (!m_deps.forgetImage)
        throw std::invalid_argument("VaultMoveService: the image cache's forget is required");
    // The resolver's callback holds the database weakly, so it does not prolong its life. The lock
    // is taken for the length of one query, and if the database is gone the query fails with
    // "internal_error".
    const std::weak_ptr<AppDatabase> database = m_deps.database;
    VaultRelatedFileResolver::Io io;
    io.countConversionJobsLinkedTo = [database](qint64 downloadId, QString path) -> QCoro::Task<qint64> {
        const auto db = database.lock();
        if (!db)
            throw VaultException(QStringLiteral("internal_error"));
        auto count = [downloadId, path](DatabaseSession& s) { return ConversionJobSql::countConversionJobsLinkedTo(s, downloadId, path); };
        co_return co_await db->run(std::move(count));
    };
    io.fileExists = &VaultRelatedFileResolver::regularFileExists;
    io.listFiles = &VaultRelatedFileResolver::regularFilesIn;
    m_files = VaultRelatedFileResolver(std::move(io));
}

// The object must be owned by a shared_ptr, as shared_from_this throws otherwise; self then keeps
// it alive across the suspensions. Flights are keyed by download id, so moves of different
// downloads can overlap. A missing or empty key is reported as "vault_locked" even during a reset.
QCoro::Task<VaultMoveOutcome> VaultMoveService::moveToVault(qint64 downloadId, std::shared_ptr<const SecretBytes> masterKey,
                                                          Progress progress) {
    const auto self = shared_from_this();
    if (!masterKey || masterKey->isEmpty())
        co_return VaultMoveOutcome::failed(QStringLiteral("vault_locked"));
    if (!m_accepting)
        co_return VaultMoveOutcome::failed(QStringLiteral("vault_reset_in_progress"));
    auto start = [self, downloadId, masterKey, progress] { return self->runMove(downloadId, masterKey, progress); };
    co_return co_await m_inFlight.join(QString::number(downloadId), std::move(start));
}

QCoro::Task<> VaultMoveService::quiesceForReset() {
    const auto self = shared_from_this();
    // The gate closes before the wait; the other way round, a move could start while the running
    // ones drain. It stays closed until resumeAfterReset, including when the reset itself fails.
    m_accepting = false;
    co_await m_inFlight.drain();
}

void VaultMoveService::resumeAfterReset() {
    m_accepting = true;
}

// Turns whatever moveInternal throws into a failed outcome carrying only the scrubbed code, so
// those waiting on the flight get a result and not an exception.
QCoro::Task<VaultMoveOutcome> VaultMoveService::runMove(qint64 downloadId, std::shared_ptr<const SecretBytes> masterKey, Progress progress) {
    const auto self = shared_from_this();
    const Caught<VaultMoveOutcome> outcome = co_await caught(moveInternal(downloadId, std::move(masterKey), progress));
    if (outcome.isFailure())
        co_return VaultMoveOutcome::failed(scrubVaultError(outcome.exceptionOrNull()).code());
    co_return outcome.dataOrThrow();
}

// Reads only, so it can run for a confirmation and again at the start of the move, where the files
// or the row may have changed since. A row that is missing, not completed or already vaulted gives
// the single blocker primaryFileMissing.
QCoro::Task<VaultResolution> VaultMoveService::resolveForConfirmation(qint64 downloadId) {
    const auto self = shared_from_this();
    auto read = [downloadId](DatabaseSession& s) {
        return std::make_pair(DownloadSql::getDownloadById(s, downloadId), EngineLinkSql::getDownloadEngineLink(s, downloadId).has_value());
    };
    const auto [row, daemonOwned] = co_await m_deps.database->run(std::move(read));
    if (!row || row->text(QStringLiteral("status")) != QStringLiteral("completed") ||
        row->boolean(QStringLiteral("is_vaulted"))) {
        VaultResolution missing;
        missing.blockers.append(VaultBlockerReason::primaryFileMissing);
        co_return missing;
    }
    VaultResolution resolution = co_await m_files.resolve(downloadId, row->text(QStringLiteral("download_method")),
                                                          row->text(QStringLiteral("filename")), vaultMoveDirectory(*row));
    // Added after the resolver's own findings, so the caller sees all blockers at once and not
    // just this one.
    if (daemonOwned)
        resolution.blockers.append(VaultBlockerReason::daemonOwned);
    co_return resolution;
}

QCoro::Task<VaultMoveOutcome> VaultMoveService::moveInternal(qint64 downloadId, std::shared_ptr<const SecretBytes> masterKey,
                                                           Progress progress) {
    const auto self = shared_from_this();
    const VaultResolution resolution = co_await resolveForConfirmation(downloadId);
    if (resolution.isBlocked())
        co_return VaultMoveOutcome::blocked(resolution.blockers);
    auto readRow = [downloadId](DatabaseSession& s) {
        return std::make_pair(DownloadSql::getDownloadById(s, downloadId), MediaSql::getTagsForDownload(s, downloadId));
    };
    // The row is read again, now with its tags, and may have vanished since the check above. This
    // copy is used to the end of the move, also after the commit has changed the stored row.
    const auto [row, tags] = co_await m_deps.database->run(std::move(readRow));
    if (!row)
        co_return VaultMoveOutcome::blocked({VaultBlockerReason::primaryFileMissing});
    const QString directory = vaultMoveDirectory(*row);

    // A download that came in under a reservation already has a token, which is reused. Any other
    // one reserves here, and a refusal ends the move before anything is journaled or written.
    std::optional<VaultCapacityToken> token = co_await m_deps.capacity->tokenForDownload(downloadId);
    if (!token) {
        QList<VaultExistingMoveReservationRequest> requests;
        requests.append({m_deps.uuid(), downloadId});
        const VaultCapacityResult reserved = co_await m_deps.capacity->tryReserveExistingMoves(requests);
        if (!reserved.isGranted())
            co_return VaultMoveOutcome::failed(reserved.code);
        token = reserved.tokens.value(0);
    }
    // A token in another phase belongs to a step already under way or done, so it is left as it is
    // and not released.
    if (token->phase != VaultReservationPhase::reserved)
        co_return VaultMoveOutcome::failed(QStringLiteral("vault_reservation_not_ready"));

    const std::shared_ptr<VaultCapacityRepository> capacity = m_deps.capacity;
    const VaultCapacityToken held = *token;
    // Gives the capacity back according to where the token came from. A reservation for an
    // existing move is deleted, whereas any other kind is rolled back from committing and keeps
    // its record. The captures are copies, so the two call sites need no other state.
    const auto release = [capacity, held]() -> QCoro::Task<> {
        if (held.kind == VaultReservationKind::existingMove)
            co_await capacity->deleteReservation(held.reservationId);
        else
            co_await capacity->rollbackCommitting(held.reservationId);
    };

    // Object ids are drawn and journaled before the first byte is encrypted. For two files the
    // detail is {"objects":["id1","id2"]}, which is enough to find the temporary and final files
    // of a move that was cut short.
    QStringList objectIds;
    Json detailObjects = Json::array();
    for (qsizetype i = 0; i < resolution.files.size(); ++i) {
        objectIds.append(m_deps.uuid());
        detailObjects.push_back(objectIds.last().toStdString());
    }
    Json detail = Json::object();
    detail["objects"] = std::move(detailObjects);

    const Caught<QString> begun =
        co_await caught(m_deps.repository->beginOperation(QString::fromStdString(detail.dump()), held.vaultItemId));
    // No object file exists yet, so giving back the reservation is all there is to undo.
    if (begun.isFailure()) {
        co_await release();
        co_return VaultMoveOutcome::failed(scrubVaultError(begun.exceptionOrNull()).code());
    }
    const QString operationId = begun.dataOrThrow();

    // Up to the commit, any failure discards the objects and gives the reservation back.
    QList<VaultObjectManifestEntry> manifest;
    qint64 total = 0;
    // The coroutine refers to locals of this frame, so it has to be awaited before they go out of
    // scope. It only throws; the undoing is done in one place after the await.
    auto storing = runCatching<void>([&, owner = shared_from_this()]() -> QCoro::Task<> {
        co_await m_deps.paths->ensureLayout();
        for (qsizetype j = 0; j < resolution.files.size(); ++j) {
            const QString& objectId = objectIds[j];
            const QString temporary = m_deps.paths->tmpObjectFile(objectId);
            const VaultCandidateFile& file = resolution.files[j];
            const VaultEncryptResult encrypted = co_await m_deps.encrypt(file.path, temporary, masterKey, objectId);
            // Compares the size on disk with what the encryptor reported, so a truncated file is
            // never published as an object.
            const QFileInfo written(temporary);
            if (!written.isFile() || written.size() != encrypted.cipherSize)
                throw FileSystemException(QStringLiteral("encrypted object size mismatch"), QString(), OsError{});
            // An object file is published once; a taken name fails the move, never replaces it.
            try {
                renameWithoutReplacement(temporary, m_deps.paths->objectFile(objectId));
            } catch (const FileSystemException& error) {
                // Rethrown with the same system error but without the path, which would otherwise
                // name the object in the error.
                throw FileSystemException(QStringLiteral("rename"), QString(), error.osError());
            }
            VaultObjectManifestEntry entry;
            entry.objectId = objectId;
            entry.role = file.role;
            entry.restoreName = QFileInfo(file.path).fileName();
            entry.plainSizeBytes = encrypted.plainSize;
            entry.sha256 = encrypted.sha256;
            manifest.append(entry);
            // Counts plain bytes, not the size of the encrypted files: plain files of 700 and 20
            // bytes give a totalSizeBytes of 720.
            total += encrypted.plainSize;
            // Called once the object has its final name, so for three files it reports 1 of 3, 2
            // of 3 and 3 of 3, and never 0.
            if (progress)
                progress(int(j + 1), int(resolution.files.size()));
        }
        // The objects' names are on the disk before the commit counts on them.
        auto syncing = [sync = m_deps.syncFolder, folder = m_deps.paths->objectsDir()] { sync(folder); };
        co_await runOnWorker(std::move(syncing));
        co_await m_deps.repository->advanceOperation(operationId, VaultOperationPhase::objectsVerified);
        const VaultMetadata metadata = vaultMetadataOf(*row, tags, manifest, directory);
        // A refusal is thrown so that it takes the same path as a failed encryption: the published
        // objects are discarded again.
        if (!co_await capacity->markCommitting(downloadId, held.reservationId, held.vaultItemId))
            throw VaultStateError(QStringLiteral("vault_reservation_commit_rejected"));
        VaultItemEntity item;
        item.id = held.vaultItemId;
        item.downloadId = downloadId;
        item.totalSizeBytes = total;
        item.objectCount = int(manifest.size());
        // This call is the commit. It gets the operation and the reservation along with the item,
        // and the plain files are still untouched until it returns.
        co_await m_deps.repository->createItem(item, masterKey, metadata,
                                               operationId, held.reservationId);
    });
    const Caught<void> stored = co_await std::move(storing);
    if (stored.isFailure()) {
        const QString code = scrubVaultError(stored.exceptionOrNull()).code();
        const std::shared_ptr<const VaultPathResolver> paths = m_deps.paths;
        auto discard = [paths, objectIds] { return discardVaultObjects(*paths, objectIds); };
        // If an encrypted file may still be there, the move stops here: the operation is not
        // marked as failed and the reservation stays held, so the leftover remains accounted for.
        if (!co_await runOnWorker(std::move(discard)))
            co_return VaultMoveOutcome::failed(code);
        // The reservation is released even when the journal cannot be updated. In that case the
        // caller gets the journal's error code in place of the first one.
        const Caught<void> advanced =
            co_await caught(m_deps.repository->advanceOperation(operationId, VaultOperationPhase::failedBeforeCommit));
        co_await release();
        co_return VaultMoveOutcome::failed(advanced.isFailure() ? scrubVaultError(advanced.exceptionOrNull()).code()
                                                                : code);
    }

    // Committed: the item is safe; a plain copy left behind only marks it.
    auto finishing = runCatching<void>([&, owner = shared_from_this()]() -> QCoro::Task<> {
        const QList<VaultCandidateFile> files = resolution.files;
        auto removePlain = [files] { return deleteVaultPlainFiles(files); };
        int failures = co_await runOnWorker(std::move(removePlain));
        // Comes from the row read before the commit, so the thumbnail's address is still known
        // here.
        const std::optional<QString> thumbnail = row->optText(QStringLiteral("thumbnail"));
        if (thumbnail && !thumbnail->isEmpty())
            m_deps.forgetImage(*thumbnail);
        // The inbox of a direct download is deleted only after all its plain files are gone. A
        // failed deletion counts as one more failure.
        if (held.kind == VaultReservationKind::directDownload && failures == 0 &&
            !co_await m_deps.paths->deleteReservationInbox(held.reservationId))
            ++failures;
        // Both branches end in success for the caller. If one of two plain files cannot be
        // deleted, failures is 1, the item becomes publicCopyDeleteFailed, the operation
        // needsAttention, and the outcome is still success.
        if (failures == 0) {
            co_await m_deps.repository->advanceOperation(operationId, VaultOperationPhase::committed);
        } else {
            co_await m_deps.repository->updateItemStatus(held.vaultItemId, VaultItemStatus::publicCopyDeleteFailed);
            co_await m_deps.repository->advanceOperation(operationId, VaultOperationPhase::needsAttention);
        }
    });
    const Caught<void> finished = co_await std::move(finishing);
    if (finished.isSuccess())
        co_return VaultMoveOutcome::success();
    // An exception after the commit leaves the item in the vault and tries to mark it. A second
    // failure is swallowed so that the first one is reported. A failed outcome therefore does not
    // prove that the download is still outside the vault.
    try {
        co_await m_deps.repository->updateItemStatus(held.vaultItemId, VaultItemStatus::publicCopyDeleteFailed);
        co_await m_deps.repository->advanceOperation(operationId, VaultOperationPhase::needsAttention);
    } catch (...) {
    }
    co_return VaultMoveOutcome::failed(scrubVaultError(finished.exceptionOrNull()).code());
}

} // namespace korvel::vault

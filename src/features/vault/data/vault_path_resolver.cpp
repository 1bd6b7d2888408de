/*
 * Maps the vault's ids to paths below one root folder and does the file work on that layout.
 * Object and reservation ids are checked against patterns before they become part of a path, so an
 * id cannot lead out of its folder. Work on the disk is packed into lambdas holding copies of the
 * paths and run on a worker thread. For a reset, a marker file in the root records that one is
 * pending; deletePayloadForReset leaves it standing, so isResetPending stays true until
 * clearResetPending.
 */
#include "features/vault/data/vault_path_resolver.h"

#include "core/platform/path_service.h"
#include "core/platform/private_folder.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "features/vault/domain/vault_errors.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <array>
#include <filesystem>

namespace korvel::vault {

namespace fs = std::filesystem;

namespace {

// Takes a letter or digit, then up to 127 letters, digits, underscores or hyphens. Neither a dot
// nor a slash can match, so "../x" is refused and an accepted id is a single name within its
// folder.
const QRegularExpression& vaultObjectIdPattern() {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]{0,127}$"));
    return pattern;
}

// Takes UUIDs of versions 1 to 5 with the variant digit 8, 9, a or b, in either case. An id of
// version 7, with a 7 at the start of its third group, is refused.
const QRegularExpression& vaultReservationIdPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[1-5][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

fs::path vaultFsPath(const QString& path) {
    return fs::path(path.toStdString());
}

[[noreturn]] void throwVaultFileError(const QString& call, const QString& path, const std::error_code& error) {
    throw FileSystemException(call, path, osErrorFromErrno(call, error.value()));
}

// A folder only this user can enter (0700), with whatever parents it lacks.
// A link, a file or another user's folder in its place is refused.
void ensureVaultPrivateFolder(const QString& folder) {
    // The two groups fail differently: something foreign in the folder's place is a state error
    // with a fixed code, while a folder that cannot be created or restricted is a file error that
    // carries the path.
    switch (preparePrivateFolder(folder)) {
    case PrivateFolderStatus::ready:
        return;
    case PrivateFolderStatus::notAFolder:
    case PrivateFolderStatus::otherOwner:
        throw VaultStateError(QStringLiteral("service_unavailable"));
    case PrivateFolderStatus::cannotCreate:
    case PrivateFolderStatus::cannotRestrict:
        break;
    }
    throw FileSystemException(QStringLiteral("vault_folder_unavailable"), folder, OsError{});
}

// A failure that the reset relies on being raised: a code and no path.
[[noreturn]] void throwVaultResetFileError(const char* code) {
    throw FileSystemException(QString::fromLatin1(code), QString(), OsError{QString::fromLatin1(code), 0});
}

// Hidden and System bring in dot files, pipes, sockets and dangling links, which a sweep would
// otherwise leave behind. NoDotAndDotDot must stay: callers hand each name to vaultRemoveTree, and
// ".." would delete the parent folder.
QStringList vaultFolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Looks at the entry itself and does not follow links, so a dangling link counts as existing.
bool vaultEntryExists(const QString& path) {
    std::error_code error;
    return fs::symlink_status(vaultFsPath(path), error).type() != fs::file_type::not_found && !error;
}

// The location with every link followed; the path itself when it cannot be resolved.
QString vaultRealPath(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? vaultNormalizedPath(path) : vaultNormalizedPath(canonical);
}

} // namespace

// Makes a path absolute against the current folder and removes "." and ".." as text, without
// following links. From "/home/u", "a/../b" becomes "/home/u/b".
QString vaultNormalizedPath(const QString& path) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(QDir::fromNativeSeparators(path)));
}

// Compares text only, so both paths must be normalized first. The added slash keeps "/v/inbox2"
// from passing as part of "/v/inbox"; a folder counts as within itself.
bool vaultPathIsWithin(const QString& path, const QString& folder) {
    if (path == folder)
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

// Works on single files as well as folders. A link is removed itself and its target left alone. A
// missing path is fine, but after an exception part of the tree may already be gone.
void vaultRemoveTree(const QString& path) {
    std::error_code error;
    fs::remove_all(vaultFsPath(path), error);
    if (error && error != std::errc::no_such_file_or_directory)
        throwVaultFileError(QStringLiteral("remove_all"), path, error);
}

VaultPathResolver::VaultPathResolver(QString root)
    : m_root(std::move(root)) {}

VaultPathResolver VaultPathResolver::forAppSupport(const PathService& paths) {
    return VaultPathResolver(QDir(paths.applicationSupportDirectory()).filePath(QStringLiteral("Vault")));
}

QString VaultPathResolver::objectsDir() const {
    return QDir(m_root).filePath(QStringLiteral("objects"));
}

QString VaultPathResolver::tmpDir() const {
    return QDir(m_root).filePath(QStringLiteral("tmp"));
}

QString VaultPathResolver::inboxDir() const {
    return QDir(m_root).filePath(QStringLiteral("inbox"));
}

QString VaultPathResolver::keyStoreFile() const {
    return QDir(m_root).filePath(QStringLiteral("keystore.json"));
}

// Lies directly in the root, outside the three folders that deletePayloadForReset empties.
QString VaultPathResolver::resetPendingMarker() const {
    return QDir(m_root).filePath(QStringLiteral(".reset_pending"));
}

bool VaultPathResolver::isValidObjectId(const QString& id) {
    return vaultObjectIdPattern().match(id).hasMatch();
}

bool VaultPathResolver::isValidReservationId(const QString& id) {
    return vaultReservationIdPattern().match(id).hasMatch();
}

QString VaultPathResolver::objectFile(const QString& objectId) const {
    if (!isValidObjectId(objectId))
        throw VaultFormatError(QStringLiteral("invalid_vault_object_id"));
    return QDir(objectsDir()).filePath(objectId + QStringLiteral(".vlt"));
}

// Paired with objectFile: id "a1" is written as tmp/a1.vlt.tmp and then renamed to objects/a1.vlt.
// An invalid id throws in both.
QString VaultPathResolver::tmpObjectFile(const QString& objectId) const {
    if (!isValidObjectId(objectId))
        throw VaultFormatError(QStringLiteral("invalid_vault_object_id"));
    return QDir(tmpDir()).filePath(objectId + QStringLiteral(".vlt.tmp"));
}

QString VaultPathResolver::reservationInboxDir(const QString& reservationId) const {
    if (!isValidReservationId(reservationId))
        throw VaultFormatError(QStringLiteral("invalid_vault_reservation_id"));
    return QDir(inboxDir()).filePath(reservationId);
}

// The root comes first so that it gets its own check before anything is made inside it. Each move
// calls this, so folders that already exist have to be accepted.
QCoro::Task<> VaultPathResolver::ensureLayout() const {
    auto folders = std::array{objectsDir(), tmpDir(), inboxDir()};
    auto create = [root = m_root, folders] {
        ensureVaultPrivateFolder(root);
        for (const QString& folder : folders)
            ensureVaultPrivateFolder(folder);
    };
    co_await runOnWorker(std::move(create));
}

// True means that nothing is left, which includes a folder that never existed. A failed deletion
// gives false, but an invalid id throws VaultFormatError.
QCoro::Task<bool> VaultPathResolver::deleteReservationInbox(QString reservationId) const {
    const QString folder = reservationInboxDir(reservationId);
    auto remove = [folder] {
        try {
            vaultRemoveTree(folder);
        } catch (const FileSystemException&) {
            return false;
        }
        return !vaultEntryExists(folder);
    };
    co_return co_await runOnWorker(std::move(remove));
}

// A check of the text alone that touches no files inside the inbox. The id is tested first because
// reservationInboxDir throws for an invalid one, and here the answer should be false.
bool VaultPathResolver::isReservationInboxPath(const QString& path, const QString& reservationId) const {
    if (!isValidReservationId(reservationId))
        return false;
    return vaultPathIsWithin(vaultNormalizedPath(path), vaultNormalizedPath(reservationInboxDir(reservationId)));
}

QCoro::Task<bool> VaultPathResolver::isSecureReservationInboxPath(QString path, QString reservationId) const {
    if (!isReservationInboxPath(path, reservationId))
        co_return false;
    // The inbox has to exist before its real location can be resolved. Real paths are then
    // compared with real paths, so a root that is itself reached through a link still matches.
    co_await ensureLayout();
    const QString inboxReal = vaultRealPath(inboxDir());
    const QString candidate = vaultNormalizedPath(path);
    const QString reservationFolder = vaultNormalizedPath(reservationInboxDir(reservationId));
    auto check = [inboxReal, candidate, reservationFolder] {
        QString existing = candidate;
        // The path may not exist yet, so this climbs to the nearest entry that does. If only the
        // reservation's folder R exists, "inbox/R/part/clip.mp4" takes two steps up to R. At the
        // top of the file system the parent equals the path, which ends the loop.
        while (!QFileInfo(existing).isDir() && !QFileInfo(existing).isFile() && !QFileInfo(existing).isSymLink()) {
            const QString parent = QFileInfo(existing).path();
            if (parent == existing)
                return false;
            existing = parent;
        }
        if (!vaultPathIsWithin(vaultRealPath(existing), inboxReal))
            return false;
        // The text check cannot see where links lead, so the reservation's folder is resolved too
        // and must lie in the real inbox.
        if (QFileInfo(reservationFolder).isDir()) {
            const QString reservationReal = vaultRealPath(reservationFolder);
            if (!vaultPathIsWithin(reservationReal, inboxReal))
                return false;
            // A folder must also lie in its own reservation: a link to another reservation's
            // folder is inside the inbox but fails here.
            if (QFileInfo(candidate).isDir())
                return vaultPathIsWithin(vaultRealPath(candidate), reservationReal);
        }
        return true;
    };
    co_return co_await runOnWorker(std::move(check));
}

// Deletes every entry, including the temporary file of a move that is still encrypting, so no move
// may be running. Entries that cannot be deleted are skipped and left out of the count; a missing
// folder gives 0.
QCoro::Task<int> VaultPathResolver::sweepTmp() const {
    const QString folder = tmpDir();
    auto sweep = [folder] {
        if (!QFileInfo(folder).isDir())
            return 0;
        int deleted = 0;
        for (const QString& name : vaultFolderEntries(folder)) {
            try {
                vaultRemoveTree(QDir(folder).filePath(name));
                ++deleted;
            } catch (const FileSystemException&) {
            }
        }
        return deleted;
    };
    co_return co_await runOnWorker(std::move(sweep));
}

QCoro::Task<> VaultPathResolver::markResetPending() const {
    auto mark = [root = m_root, marker = resetPendingMarker()] {
        // The marker may be written before ensureLayout has ever run, so the root is prepared
        // here. Only the marker's presence is tested later, not its content.
        ensureVaultPrivateFolder(root);
        writeFileDurably(marker, QByteArrayLiteral("v1"), DurableWriteOptions{0600});
        if (!QFileInfo(marker).isFile())
            throwVaultResetFileError("vault_reset_marker_unavailable");
    };
    co_await runOnWorker(std::move(mark));
}

QCoro::Task<bool> VaultPathResolver::isResetPending() const {
    // Any entry counts: a folder in the marker's place must not hide an unfinished reset.
    auto exists = [marker = resetPendingMarker()] { return vaultEntryExists(marker); };
    co_return co_await runOnWorker(std::move(exists));
}

QCoro::Task<> VaultPathResolver::clearResetPending() const {
    auto clear = [marker = resetPendingMarker()] {
        // The result of remove is not used, since it is also false when there was no marker. What
        // counts is whether an entry is still there afterwards, so clearing twice succeeds.
        QFile::remove(marker);
        if (vaultEntryExists(marker))
            throwVaultResetFileError("vault_reset_marker_cleanup_failed");
    };
    co_await runOnWorker(std::move(clear));
}

// Empties the three folders but keeps the folders themselves. One stubborn entry does not stop the
// rest from being deleted; the failure is raised once at the end, without naming paths, and the
// call can be repeated.
QCoro::Task<> VaultPathResolver::deletePayloadForReset() const {
    auto folders = std::array{inboxDir(), tmpDir(), objectsDir()};
    auto remove = [folders] {
        QStringList failures;
        for (const QString& folder : folders) {
            if (!QFileInfo(folder).isDir())
                continue;
            for (const QString& name : vaultFolderEntries(folder)) {
                const QString entry = QDir(folder).filePath(name);
                try {
                    vaultRemoveTree(entry);
                } catch (const FileSystemException&) {
                    failures << entry;
                }
            }
        }
        if (!failures.isEmpty())
            throwVaultResetFileError("vault_reset_cleanup_incomplete");
    };
    co_await runOnWorker(std::move(remove));
}

} // namespace korvel::vault

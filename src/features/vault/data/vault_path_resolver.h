#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel {
class PathService;
} // namespace korvel

namespace korvel::vault {


// Where the vault keeps its files and which names are allowed there:
//   <root>/objects/<object id>.vlt       committed objects
//   <root>/tmp/<object id>.vlt.tmp       objects being written
//   <root>/inbox/<reservation id>/       plain files of direct downloads
//   <root>/keystore.json                 the wrapped master key
//   <root>/.reset_pending                "v1" while a reset is unfinished
// Every folder is private to the user (0700); a root that is a link or
// belongs to someone else makes the layout fail with "service_unavailable".
// Every other part of the vault asks here instead of joining paths itself.
class VaultPathResolver final {
public:
    explicit VaultPathResolver(QString root);
    // "Vault" in the user's application support folder; creates nothing.
    static VaultPathResolver forAppSupport(const PathService& paths);

    const QString& root() const { return m_root; }
    QString objectsDir() const;
    QString tmpDir() const;
    QString inboxDir() const;
    QString keyStoreFile() const;
    QString resetPendingMarker() const;

    static bool isValidObjectId(const QString& id);
    static bool isValidReservationId(const QString& id);
    // Throw VaultFormatError "invalid_vault_object_id" for a bad id.
    QString objectFile(const QString& objectId) const;
    QString tmpObjectFile(const QString& objectId) const;
    // Throws VaultFormatError "invalid_vault_reservation_id"; keeps the id's letter case.
    QString reservationInboxDir(const QString& reservationId) const;

    // Creates objects, tmp and inbox with their parents; throws FileSystemException,
    // or VaultStateError "service_unavailable" for a folder that is not the user's own.
    QCoro::Task<> ensureLayout() const;
    // True when the folder is gone afterwards; a file error gives false.
    QCoro::Task<bool> deleteReservationInbox(QString reservationId) const;
    // Whether the path is the reservation's inbox folder or lies in it, by its text alone.
    bool isReservationInboxPath(const QString& path, const QString& reservationId) const;
    // The same, and no link on the way leads out of the real inbox.
    QCoro::Task<bool> isSecureReservationInboxPath(QString path, QString reservationId) const;
    // Empties tmp; answers the number of entries deleted. Entries that resist are skipped.
    QCoro::Task<int> sweepTmp() const;

    // The reset marker. A marker that does not stick raises FileSystemException
    // "vault_reset_marker_unavailable" (on marking) or
    // "vault_reset_marker_cleanup_failed" (on clearing), without a path.
    QCoro::Task<> markResetPending() const;
    QCoro::Task<bool> isResetPending() const;
    QCoro::Task<> clearResetPending() const;
    // Empties inbox, tmp and objects, going on past entries that resist, and
    // then raises FileSystemException "vault_reset_cleanup_incomplete" if any did.
    // The folders, the key store and the marker stay.
    QCoro::Task<> deletePayloadForReset() const;

private:
    QString m_root;
};

// Absolute and normalised.
QString vaultNormalizedPath(const QString& path);
// Whether `path` equals `folder` or lies inside it, segment by segment; both normalised.
bool vaultPathIsWithin(const QString& path, const QString& folder);
// Deletes a file, a link or a folder with its content; a missing path is fine.
// Throws FileSystemException.
void vaultRemoveTree(const QString& path);

} // namespace korvel::vault

#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvel {

// The encrypted vault as the download queue and the downloads list need it:
// a download saved into the vault's inbox waits while the vault is locked,
// moves into the vault when it completes, and gives its capacity reservation
// back when it stops for good.
class DownloadVaultPort : public QObject {
    Q_OBJECT

public:
    enum class ReservationPhase { reserved, released, other };
    enum class ReacquireOutcome { granted, storageUnavailable, ownershipConflict, capacityExceeded, refused };
    struct Reacquisition {
        ReacquireOutcome outcome = ReacquireOutcome::refused;
        // The conflict's machine code, for an ownership conflict.
        QString code;
    };
    enum class MoveOutcome { moved, blocked, failed, capacityExceeded };
    struct Move {
        MoveOutcome outcome = MoveOutcome::failed;
        QStringList blockingReasons;
        QString failureCode;
    };

    using QObject::QObject;

    // Whether the path lies inside the vault's inbox folder; throws when the
    // vault's folders cannot be resolved.
    virtual QCoro::Task<bool> isInboxPath(QString savePath) = 0;
    virtual bool isUnlocked() const = 0;
    // Restarts the idle lock timer of an unlocked vault, so work on its
    // behalf does not let it lock itself.
    virtual void touch() = 0;
    // Moves a completed inbox download into the vault; `onProgress` is
    // called on every progress report of the move.
    virtual QCoro::Task<Move> moveToVault(qint64 downloadId, std::function<void()> onProgress) = 0;
    // Deletes the download's inbox and temporary folders and frees its
    // reservation; false when that needs attention.
    virtual QCoro::Task<bool> releaseAfterFinalStop(qint64 downloadId) = 0;
    // The phase of the download's direct-download reservation; none when it has none.
    virtual QCoro::Task<std::optional<ReservationPhase>> directDownloadReservation(qint64 downloadId) = 0;
    virtual QCoro::Task<Reacquisition> reacquireDirectDownload(qint64 downloadId) = 0;

Q_SIGNALS:
    // The unlock counter moved: rows waiting for the vault may start.
    void unlockSignalChanged(int value);
};

} // namespace korvel

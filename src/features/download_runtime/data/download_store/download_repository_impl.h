#pragma once

#include "core/errors/app_exception.h"
#include "core/platform/timer_source.h"
#include "core/providers/provider.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/download_runtime/data/download_store/download_store_collaborators.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QSet>
#include <array>
#include <exception>
#include <functional>
#include <memory>

namespace korvel::browser {
class BrowserSessionCookieVault;
struct BrowserSessionCredentials;
} // namespace korvel::browser

namespace korvel {

class DownloadNetworkProbe;
class DownloadProgressRegistry;
class DownloadRefererHolder;
class FileIntegrityService;
class ProcessWorkAdmissionGate;

// The collaborators of the repository, fixed at construction. The local
// datasource is required; the timers (Qt's), the referer holder (an empty
// one) and the vault admission (no vault) fall back when null; the rest may
// stay null.
struct DownloadRepositoryDeps {
    std::shared_ptr<DownloadLocalDataSource> localDataSource;
    // Delays of the transient SQLite retry and the limit of the reachability probe.
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<DownloadRefererHolder> refererHolder;
    std::shared_ptr<VaultDirectDownloadAdmission> vaultAdmission;
    std::shared_ptr<FileIntegrityService> fileIntegrityService;
    // The home batch's notes, read for a row whose request carries no placement.
    std::shared_ptr<PlaylistContextHolder> playlistContextHolder;
    std::shared_ptr<DownloadCreationScopes> creationScopes;
    std::shared_ptr<browser::BrowserSessionCookieVault> sessionCookieVault;
    std::shared_ptr<BrowserDirectRequestVault> directRequestVault;
    std::shared_ptr<DaemonDownloadOwnershipService> daemonOwnership;
    std::shared_ptr<DownloadProgressRegistry> progressRegistry;
    std::shared_ptr<ProcessWorkAdmissionGate> workAdmissionGate;
    // Whether the internet answers; absent when no reachability service runs.
    std::function<QCoro::Task<bool>()> isInternetReachable;
    // Translations (the held-for-update message); keys stand for themselves when absent.
    TextLookup tr;
    // Where warnings go; the application log when absent.
    RuntimeLog log;
};

// The only implementation of DownloadRepository: one long-lived object shared
// through shared_ptr by every run that uses it. Its in-memory sets belong to
// the event loop and are never persisted; a rebuilt repository starts them
// empty while the old one's runs finish against their own.
class DownloadRepositoryImpl final : public DownloadRepository,
                                     public std::enable_shared_from_this<DownloadRepositoryImpl> {
public:
    // Row creation retries transient SQLite failures after these delays.
    static constexpr std::array<int, 4> kTransientRetryDelaysMs = {150, 300, 600, 1000};
    // A network failure waits at most this long for the reachability answer.
    static constexpr int kReachabilityProbeLimitMs = 8000;

    explicit DownloadRepositoryImpl(DownloadRepositoryDeps deps);
    ~DownloadRepositoryImpl() override;

    // Row lifecycle writes
    QCoro::Task<Result<DownloadEntity>> createDownload(NewDownload download) override;
    QCoro::Task<Result<Unit>> completeDownload(qint64 id, qint64 downloadedBytes, qint64 totalBytes,
                                               std::optional<QString> filename = {}) override;
    QCoro::Task<Result<Unit>> failDownload(qint64 id, QString errorMessage,
                                           std::optional<DownloadErrorCode> errorCode = {},
                                           std::optional<QString> classificationMessage = {}) override;
    QCoro::Task<Result<Unit>> updateDownloadStatus(qint64 id, DownloadStatus status,
                                                   std::optional<QString> errorMessage = {}) override;
    QCoro::Task<Result<Unit>> updateDownloadProgress(qint64 id, qint64 downloadedBytes, qint64 speed,
                                                     qint64 totalBytes) override;
    QCoro::Task<Result<Unit>> updateDownloadMetadata(qint64 id, std::optional<QString> title = {},
                                                     std::optional<QString> thumbnail = {},
                                                     std::optional<QString> uploader = {},
                                                     std::optional<QString> qualityLabel = {}) override;
    QCoro::Task<Result<Unit>> updateTempDirPath(qint64 id, std::optional<QString> tempDirPath) override;
    QCoro::Task<Result<Unit>> updateLocation(qint64 id, QString filename, QString savePath) override;
    QCoro::Task<Result<Unit>> updateScheduledAt(qint64 id, std::optional<QDateTime> scheduledAt) override;
    QCoro::Task<Result<Unit>> updateRecurrenceRuleJson(qint64 id,
                                                       std::optional<QString> recurrenceRuleJson) override;
    QCoro::Task<Result<Unit>> updateUrl(qint64 id, QString url) override;
    QCoro::Task<Result<Unit>> updateIsWatched(qint64 id, bool watched = true) override;
    QCoro::Task<Result<Unit>> updatePriority(qint64 id, int priority) override;

    // Queries and watches
    QCoro::Task<Result<DownloadEntity>> getDownloadById(qint64 id) override;
    QCoro::Task<Result<QList<DownloadEntity>>> getAllDownloads() override;
    QCoro::Task<Result<std::optional<DownloadEntity>>>
    getDownloadByBrowserIntentId(QString browserIntentId) override;
    QCoro::Task<Result<QSet<qint64>>> getDownloadIdsHeldByPausedExecutions() override;
    AppDatabase::WatchHandle watchAllDownloads(std::function<void(const DownloadRecords&)> onDownloads,
                                               std::function<void(std::exception_ptr)> onError = {}) override;
    QCoro::Task<Result<Unit>> saveUserNote(qint64 id, QString note) override;
    QCoro::Task<Result<bool>> isDaemonOwned(qint64 id) override;
    QCoro::Task<Result<QSet<qint64>>> getDaemonOwnedDownloadIds() override;

    // User playlists
    QCoro::Task<Result<QList<UserPlaylistSummary>>> getUserPlaylists() override;
    AppDatabase::WatchHandle watchUserPlaylistChanges(std::function<void()> onChange) override;
    QCoro::Task<Result<QList<UserPlaylistMembership>>> getUserPlaylistMemberships() override;
    QCoro::Task<Result<UserPlaylistAddition>> createUserPlaylist(QString title) override;
    QCoro::Task<Result<UserPlaylistAddition>>
    addToUserPlaylist(QList<qint64> downloadIds, std::optional<QString> playlistId = {},
                      std::optional<QString> newPlaylistTitle = {}) override;
    QCoro::Task<Result<Unit>> renameUserPlaylist(QString playlistId, QString title) override;
    QCoro::Task<Result<Unit>> reorderUserPlaylist(QList<qint64> orderedDownloadIds,
                                                  QString playlistId) override;
    QCoro::Task<Result<Unit>> removeFromUserPlaylist(qint64 id, QString playlistId) override;
    QCoro::Task<Result<Unit>> removeMediaItemFromUserPlaylist(QString mediaItemId,
                                                              QString playlistId) override;
    QCoro::Task<Result<Unit>> deleteUserPlaylist(QString playlistId) override;

    // Steps shared by the operations that start, stop and settle engine runs.

    // Runs `action` under a work lease of the gate (none needed without a
    // gate); without a lease it answers the held-for-update failure at once
    // and never runs the action.
    QCoro::Task<Result<Unit>> runWithWorkAdmission(std::function<QCoro::Task<Result<Unit>>()> action,
                                                   std::optional<qint64> resumingDownloadId = {});
    // Runs a database action up to five times while it fails transiently
    // (busy, locked or unopenable file), waiting 150, 300, 600 and 1000 ms.
    template <class T>
    QCoro::Task<T> withTransientSqliteRetry(QString label, std::function<QCoro::Task<T>()> action);
    // Marks the row completed only while it is active; a row cancelled
    // meanwhile loses the output published for it.
    QCoro::Task<bool> commitCompletionIfActive(qint64 downloadedBytes, qint64 id, qint64 totalBytes,
                                               std::optional<QString> filename = {},
                                               std::optional<DownloadEntity> snapshot = {});
    // Whether a failure with this code parks the row in waitingForNetwork.
    QCoro::Task<bool> waitsForNetwork(DownloadErrorCode code, std::optional<DownloadEntity> row);
    // Whether the row was paused, cancelled or completed while the network was probed.
    QCoro::Task<bool> settledDuringProbe(qint64 id, DownloadErrorCode code,
                                         std::optional<DownloadStatus> statusBefore);
    // Moves a downloading row to paused; false when it completed meanwhile.
    QCoro::Task<bool> commitPauseUnlessCompleted(qint64 id);
    // Whether the companion browser left a request context for the download and URL.
    QCoro::Task<bool> hasBrowserRequestContext(qint64 id, QString url);
    // The request context the companion browser left for the download and
    // URL; a one-shot POST's is taken out of the vault, so it is sent once.
    QCoro::Task<std::optional<BrowserDirectRequestContext>> takeBrowserRequestContext(qint64 id, QString url,
                                                                                     bool oneShotPost);
    // The session credentials the companion browser kept for a browser
    // intent; none without a vault or an entry.
    QCoro::Task<std::optional<browser::BrowserSessionCredentials>> readBrowserCredentials(QString browserIntentId);
    // Forgets the browser secrets and the sniffed context of a download.
    QCoro::Task<> deleteBrowserSecrets(std::optional<QString> browserIntentId, qint64 id,
                                       std::optional<QString> url);
    // Removes an output published for a download that was cancelled meanwhile,
    // only inside its save folder and only when this download produced it.
    QCoro::Task<> deleteCancelledOperationOutput(DownloadEntity row, QString outputPath);
    QCoro::Task<> guardVaultCreate(QString savePath, std::optional<QString> vaultReservationId);
    QCoro::Task<> guardVaultDispatch(DownloadEntity row);

    DownloadLocalDataSource& localDataSource() { return *m_deps.localDataSource; }

    struct ReachabilityRace;

    // Per-download bookkeeping of running engine work, changed only on the
    // event loop; each check-and-insert happens before the operation's first
    // wait, so the sets serve as race-free gates.
    struct InFlight {
        // Gallery starts that claimed the monitor of their id.
        QSet<qint64> activeGalleryMonitors;
        // Gallery rows that their start switched to downloading.
        QSet<qint64> runningGalleryDownloads;
        // Gallery pauses stopping their process.
        QSet<qint64> pausingGalleryDownloads;
        // yt-dlp retry runs stopped by a pause or by shutdown.
        QSet<qint64> ytdlpRetryStoppedIds;
    };
    InFlight& inFlight() { return m_inFlight; }

private:
    QCoro::Task<std::optional<DownloadEntity>> readRow(qint64 id);
    QCoro::Task<DownloadEntity> requireRow(qint64 id);
    QCoro::Task<DownloadEntity> createRow(NewDownload download);
    QCoro::Task<qint64> insertRow(NewDownload download);
    // Database actions for the transient retry, made outside any coroutine body.
    std::function<QCoro::Task<std::optional<Download>>()> readAction(qint64 id);
    std::function<QCoro::Task<qint64>()> insertAction(DownloadInsert row);
    QCoro::Task<bool> internetReachableWithin(int limitMs);
    std::unique_ptr<TimerSource::Handle> armProbeLimit(std::shared_ptr<ReachabilityRace> race, int limitMs);
    QCoro::Task<Result<Unit>> unitResult(std::function<QCoro::Task<>()> action);
    void warn(const QString& line);

    DownloadRepositoryDeps m_deps;
    InFlight m_inFlight;
};

// Whether a database error is a busy or locked database or a file that could
// not be opened: worth retrying a moment later.
bool isTransientSqliteOpenOrLockError(const std::exception_ptr& error);

// Whether the internet answers, asked of the network probe before a network
// failure is parked.
struct DownloadInternetReachability {
    std::function<QCoro::Task<bool>()> isInternetReachable;
};
extern const Provider<DownloadInternetReachability> downloadInternetReachabilityProvider;
// The reachability asked of the network probe while it lives.
std::shared_ptr<DownloadInternetReachability> internetReachabilityOver(std::weak_ptr<DownloadNetworkProbe> probe);

// The request contexts the companion browser kept per download, sealed in
// the process's credential store; a null vault means no row has a context.
extern const Provider<std::shared_ptr<BrowserDirectRequestVault>> browserDirectRequestVaultProvider;
// The session credentials the companion browser kept per browser intent,
// sealed in the same store; a null vault means no intent has any.
extern const Provider<std::shared_ptr<browser::BrowserSessionCookieVault>> browserSessionCookieVaultProvider;

// The vault's rules for downloads saved into its inbox, and the release of a
// direct vault download's reservation after its final stop, defined with the
// vault's own store providers.
struct DownloadVaultRules {
    std::shared_ptr<VaultDirectDownloadAdmission> admission;
    std::function<QCoro::Task<bool>(qint64 downloadId)> releaseAfterFinalStop;
};
extern const Provider<DownloadVaultRules> downloadVaultRulesProvider;

} // namespace korvel

#include "features/download_runtime/data/download_store/download_repository_impl.inl"

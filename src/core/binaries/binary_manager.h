#pragma once

#include "core/binaries/binary_download_progress.h"
#include "core/binaries/binary_info.h"
#include "core/binaries/binary_manager_progress.h"
#include "core/utils/process/process_cancellation.h"
#include "core/binaries/mutation_gate.h"
#include "core/binaries/persisted_switch.h"
#include "core/binaries/single_flight.h"
#include "core/platform/clock.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <map>
#include <memory>
#include <optional>
#include <qcorotask.h>

namespace korvel {

class BinaryDownloader;
class FolderFreeSpace;
class ManagedToolsManifest;
class TimerSource;
class ToolPreferences;
class ToolProcessRunner;
class WindowsSignatureCheck;

enum class BinaryLocation { managed, legacyBundled, bundled };

// The one tool manager: resolves, installs, repairs and updates the managed
// tools in the tools folder. Every change of a tool's files runs under that
// tool's mutation gate; reads of paths and versions do not wait for it.
class BinaryManager final : public QObject {
    Q_OBJECT
public:
    using TelemetryHook = std::function<void(const QString& event, const QVariantMap& properties)>;

    struct Options {
        QString supportFolder;
        // "tools" beside the executable of an older installation; only read.
        QString legacyToolsFolder;
        std::shared_ptr<ToolPreferences> preferences;
        std::shared_ptr<ManagedToolsManifest> catalog;
        std::shared_ptr<BinaryDownloader> downloader;
        std::shared_ptr<ToolProcessRunner> runner;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<TimerSource> timers;
        // The free bytes of the tools folder's volume, read before an install.
        std::shared_ptr<const FolderFreeSpace> freeSpace;
        std::chrono::milliseconds probeLimit = std::chrono::seconds(30);
        std::chrono::milliseconds probeRetryLimit = std::chrono::seconds(90);
        // Holds the native signature switch; one of its own over `preferences` when none.
        std::shared_ptr<WindowsSignatureCheck> signatureCheck;
    };

    static constexpr const char* oneDirOffKey = "engine_ytdlp_onedir_off";
    static constexpr const char* oneDirOptInKey = "engine_ytdlp_onedir_windows_on";

    // The free space is required: without it the constructor throws
    // std::invalid_argument naming it.
    explicit BinaryManager(Options options, QObject* parent = nullptr);
    ~BinaryManager() override;

    void setTelemetryHook(TelemetryHook hook) { m_telemetry = std::move(hook); }

    // Start-up and queries.
    QCoro::Task<void> initialize();
    QCoro::Task<std::optional<QString>> getBinaryPath(BinaryType type);
    QCoro::Task<bool> isAvailable(BinaryType type);
    QCoro::Task<bool> isBundled(BinaryType type);
    QCoro::Task<std::optional<QString>> getVersion(BinaryType type);
    QString binDir() const { return m_binDir; }
    static bool keepsResumablePartial(const QString& fileName, std::optional<std::chrono::seconds> age);
    static std::optional<QString> formatVersionOutput(BinaryType type, const QByteArray& output);

    // Whether yt-dlp may be installed as a one-dir build.
    void applyYtDlpOneDirSwitch(bool off);
    void applyWindowsOneDirOptIn(bool on);
    bool windowsYtDlpOneDirAllowed() const;

    // Setup, install and repair.
    QCoro::Task<QList<BinaryType>> getMissingBinaries();
    QCoro::Task<bool> allBinariesAvailable();
    QCoro::Task<void> downloadAllMissing(SetupProgressSink sink);
    void clearOptionalSkipMarks(std::optional<QList<BinaryType>> only = std::nullopt);
    QCoro::Task<void> downloadBinary(BinaryType type, ProgressSink sink,
                                     std::shared_ptr<ProcessCancellation> cancellation = {});
    QCoro::Task<bool> triggerRepair(BinaryType type);
    std::optional<QString> toolSpaceShortfall(const BinaryInfo& info, const QString& folder) const;

    // yt-dlp update.
    QCoro::Task<bool> hasManagedWindowsUpdate(bool retryLive);
    QCoro::Task<bool> ytDlpLayoutOutdated();
    QCoro::Task<bool> ytDlpMissingOrBroken();
    QCoro::Task<void> updateBinarySafely(ProgressSink sink);

    // Health checks: an error text, none when healthy.
    QCoro::Task<std::optional<QString>> validateInstalled(BinaryType type, QString path, bool contentJustVerified);
    QCoro::Task<std::optional<QString>> probeBinaryExecution(BinaryType type, QString path, QString name);

private:
    struct RepairFailure {
        Instant at;
        QString reason;
    };

    QCoro::Task<Done> initializeInternal();
    void sweepPartials();
    QCoro::Task<void> resolveTool(BinaryType type);
    QCoro::Task<void> promoteStagedUpdate();
    bool validateBinary(BinaryType type, const QString& path) const;
    bool companionHealthy(const QString& ffmpegPath) const;
    bool verifyCachedOnDisk(BinaryType type);
    void record(BinaryType type, const QString& path, BinaryLocation location);
    void forget(BinaryType type);
    void dropStaleBackup(const QString& path);
    void dropReplacedBuilds(BinaryType type, const QString& program);
    void dropRetiredBundles(BinaryType type);
    QCoro::Task<std::optional<QString>> lookUpVersion(BinaryType type, QString path);
    QCoro::Task<std::optional<QString>> runVersion(BinaryType type, QString path);
    void writeVersionNote(const QString& path, const QString& version);
    void emitTelemetry(const QString& event, const QVariantMap& properties) const;

    QCoro::Task<BinaryInfo> resolveInfo(BinaryType type);
    QCoro::Task<void> downloadBinaryUnlocked(BinaryType type, std::optional<BinaryInfo> given, ProgressSink sink,
                                             bool oneDirFallback = true,
                                             std::shared_ptr<ProcessCancellation> cancellation = {});
    // Static: the downloader may call it after the manager is gone.
    static QCoro::Task<std::optional<QString>> verifyBundle(QPointer<BinaryManager> manager, QString program);
    QCoro::Task<bool> runRepair(BinaryType type);
    QCoro::Task<bool> runRepairUnlocked(BinaryType type);
    QCoro::Task<void> updateBinarySafelyUnlocked(ProgressSink sink);
    QCoro::Task<std::optional<QString>> verifyDigestLabelled(BinaryType type, QString path, QString label,
                                                             std::optional<QString>& inconclusive);
    bool readableWithCompanion(BinaryType type, const QString& path) const;
    void writeManagedVersion(BinaryType type, const QString& version);
    std::optional<QString> readManagedVersion(BinaryType type) const;
    bool isSkipped(BinaryType type) const;
    MutationGate& gate(BinaryType type);

    Options m_options;
    TelemetryHook m_telemetry;
    QString m_binDir;
    SingleFlight<Done> m_initialization;
    bool m_initialized = false;
    std::map<BinaryType, QString> m_cachedPaths;
    std::map<BinaryType, QString> m_cachedVersions;
    std::map<BinaryType, BinaryLocation> m_cachedLocations;
    std::map<BinaryType, std::unique_ptr<SingleFlight<std::optional<QString>>>> m_versionLookups;
    std::map<BinaryType, std::unique_ptr<MutationGate>> m_gates;
    std::map<BinaryType, int> m_generations;
    std::map<BinaryType, std::unique_ptr<SingleFlight<bool>>> m_repairs;
    std::map<BinaryType, int> m_repairFailureStreak;
    std::map<BinaryType, RepairFailure> m_repairLastFailure;
    std::map<BinaryType, Instant> m_repairCheckInconclusiveAt;
    // Set when a one-dir install failed: yt-dlp comes as a single program until the process ends.
    bool m_oneDirFailed = false;
    PersistedSwitch m_oneDirOff{QString::fromLatin1(oneDirOffKey)};
    PersistedSwitch m_oneDirOptIn{QString::fromLatin1(oneDirOptInKey)};
};

} // namespace korvel

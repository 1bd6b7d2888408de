#pragma once

#include "core/network/backend_dtos.h"
#include "core/platform/monotonic_clock.h"
#include "core/platform/timer_source.h"
#include "core/services/app_update/auto_update_ports.h"
#include "core/services/app_update/update_file_store.h"
#include "core/services/app_update/update_state.h"
#include "core/services/work_admission/process_admission_lease.h"
#include "core/utils/async/lifetime.h"

#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace korvel {

class Breadcrumbs;
class InstallLeases;
class NetworkMonitorService;
class UpdateInstallHandoff;
class UsageEvents;

// True only while the ready package still belongs to the current offer:
// same version and same SHA-256.
bool hasCurrentUpdateInstallAuthority(const UpdateState& state, const std::optional<UpdateCheckResponse>& offer);

// The self-update after the offer: fetches the package with resume, refuses
// what it cannot verify (a missing SHA-256, a mismatch, an oversize
// transfer), retries retryable failures with back-off while online, keeps a
// verified package ready and hands it to the install. The state is exact;
// progress while downloading reaches listeners at most about ten times a
// second. UI loop only.
class AutoUpdateNotifier final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxArtifactBytes = 536'870'912;
    static constexpr int kMaxStallResumes = 10;
    static constexpr std::chrono::milliseconds kProgressInterval{100};

    struct Options {
        std::vector<Microseconds> retryDelays;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<TimerSource> timers;
        QNetworkAccessManager* network = nullptr;
        // Trusted beside the system's certificates for the package.
        QList<QSslCertificate> extraTrusted;
        // The per-user folder of the package.
        std::shared_ptr<UpdateFileStore> files;
        QString brandName;
        Microseconds responseTimeout = std::chrono::seconds(30);
        Microseconds stallTimeout = std::chrono::seconds(45);
        // These ports, the clock, the timers and the files are required; a
        // missing one throws std::invalid_argument naming it.
        std::shared_ptr<const UpdateInstallAuthority> installAuthority;
        // Asked before a retry; an error of it counts as online.
        std::shared_ptr<NetworkMonitorService> online;
        std::shared_ptr<UsageEvents> events;
        std::shared_ptr<Breadcrumbs> breadcrumbs;
        std::shared_ptr<UpdateHandoffRecord> handoffRecord;
        // The gate's install lease, used when no admission hook is set.
        std::shared_ptr<InstallLeases> installLeases;
        // Runs the install of a verified package; none refuses every install.
        std::shared_ptr<UpdateInstallHandoff> handoff;
    };

    explicit AutoUpdateNotifier(Options options, QObject* parent = nullptr);
    ~AutoUpdateNotifier() override;

    const UpdateState& state() const { return m_state; }

    // Accepts an offer unless an attempt runs, an install runs or an offer
    // is already active; resolves when its first attempt (and what it
    // scheduled) settled.
    QCoro::Task<> downloadUpdate(QString url, QString expectedSha256, QString version,
                                 std::optional<qint64> expectedSize, QString source);
    // Whether a new offer may be presented.
    bool prepareForOffer(const QString& version);
    void reset();
    // The current offer changed.
    void reconcileDownloadOffer(const std::optional<UpdateCheckResponse>& offer);
    void wakeDownloadRecovery();
    void setOnline(bool online);
    void dispose();

    // The install of the ready package; returns in every case, the process
    // ends when the hand-off started.
    QCoro::Task<> installAndRestart();
    // The smoke launch's ready state.
    void seedReadyInstallerForSmoke(const QString& path, const QString& digest, qint64 size, const QString& version);

    // Set by the shell (or the smoke launch): a lease of the work admission
    // gate when the install may go ahead. Without it the install takes the
    // gate's install lease itself.
    std::function<QCoro::Task<AdmissionLease>()> installAdmission;
    std::function<QCoro::Task<>()> resumeWorkAfterFailedInstall;

    QString installerPathFor(const QString& version, const QString& url) const;
    bool attemptInFlight() const { return m_attemptInFlight; }
    int retryCount() const { return m_retryCount; }

Q_SIGNALS:
    void stateChanged();

private:
    struct ActiveDownload {
        QString url;
        QString expectedSha256;
        QString version;
        std::optional<qint64> expectedSize;
        QString source;
    };
    enum class PassResult { complete, restart, stalled, ended };
    struct Attempt;

    QCoro::Task<> runDownloadRecovery();
    QCoro::Task<> downloadAttempt(ActiveDownload offer, QString source);
    // Fetches the attempt's file (or takes the one already there) and checks its hash.
    QCoro::Task<> fetchAndVerify(Attempt& attempt);
    // Checks the installer once more and hands over to it; it returns only
    // when this notifier went meanwhile, else it throws what stopped it.
    QCoro::Task<> handOffInstaller(QString path, QString expected, QString source,
                                   std::shared_ptr<UpdateInstallHandoff> handoff);
    QCoro::Task<PassResult> runPass(Attempt& attempt);
    // Writes the reply's body to `fd` as it arrives, counting into
    // `received`, and throws what ends it early; false when this notifier
    // went meanwhile.
    QCoro::Task<bool> receiveBody(QNetworkReply* reply, int fd, QString path, qint64 total, bool lengthKnown,
                                  qint64& received);
    QCoro::Task<std::optional<UpdateFileStore::Digest>> digestOf(QString path);
    void finishVerified(const QString& path, qint64 length, bool alreadyPresent, const QString& source);
    void failAttempt(std::exception_ptr error, const QString& source);
    void scheduleRecovery(Microseconds delay = std::chrono::milliseconds(250));
    void retryDownload();
    QCoro::Task<> retryWhenOnline(quint64 generation);
    void cancelRecovery();
    QCoro::Task<AdmissionLease> admit();
    QCoro::Task<> abortInstall(AdmissionLease lease);
    void emitLifecycleEvent(const QString& name, const QString& source, const std::optional<QString>& version,
                            QVariantMap extra = {});

    void setState(UpdateState next);
    void setProgress(UpdateState next);
    void flushProgress();

    Options m_options;
    // Retry waits are durations: a clock set back must not stretch them.
    ForwardOnlyClock m_elapsed;
    UpdateState m_state;
    std::optional<ActiveDownload> m_activeDownload;
    int m_retryCount = 0;
    bool m_attemptInFlight = false;
    bool m_lastFailureRetryable = false;
    std::optional<Microseconds> m_retryAfter;
    // On the elapsed time of m_elapsed.
    std::optional<Microseconds> m_notBefore;
    std::unique_ptr<TimerSource::Handle> m_recoveryTimer;
    std::optional<Microseconds> m_recoveryDueAt;
    bool m_onlineCheckInFlight = false;
    quint64 m_recoveryGeneration = 0;
    QPointer<QNetworkReply> m_reply;
    // Ends at dispose or with the notifier: recovery stops there; a download
    // under way still answers its caller.
    LifetimeScope m_disposal;
    // Progress coalescing.
    std::optional<Instant> m_lastPublishedAt;
    std::unique_ptr<TimerSource::Handle> m_progressTimer;
};

} // namespace korvel

#pragma once

#include "core/errors/result.h"
#include "core/network/backend_dtos.h"
#include "core/platform/timer_source.h"
#include "core/services/diagnostics/crash_proof_finder.h"
#include "core/services/diagnostics/crash_signals_state.h"
#include "core/services/diagnostics/crash_submission.h"
#include "core/services/session/session_record.h"
#include "core/utils/async/lifetime.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {

class CrashOutbox;
class CrashSignalLines;
class SessionMarker;
class TelemetryConsent;

struct CrashSignalsInputs {
    std::shared_ptr<CrashSignalsStore> store;
    std::shared_ptr<TelemetryConsent> policy;
    // The messages timeline; none where the process has no timeline.
    std::shared_ptr<CrashSignalLines> lines;
    QString runningVersion;
    QString runningBuild;
    // The version of the update on offer now, or none.
    std::function<std::optional<QString>()> offeredVersion;
    // The backend's view of the given crash ids.
    std::function<QCoro::Task<Result<QList<CrashStatusItem>>>(QStringList)> fetchStatus;
    // Posts one report; the flag says the user chose to send it.
    std::function<QCoro::Task<Result<CrashResponse>>(CrashSubmission, bool)> submit;
    // Records an analytics event of the diagnostics category; never fails.
    std::function<void(const QString&, const QVariantMap&)> track;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<TimerSource> timers;
    QPointer<CrashOutbox> outbox;
};

// Judges at each launch how the earlier runs ended, turns a proven crash
// into a "native_crash" report, keeps the session-end card with the
// downloads the end interrupted, and follows the crash receipts the backend
// gives back until a fix holds or the crash comes again.
class CrashSignalsController final : public QObject {
    Q_OBJECT
public:
    explicit CrashSignalsController(CrashSignalsInputs inputs, QObject* parent = nullptr);
    ~CrashSignalsController() override;

    const CrashSignalsState& state() const { return m_state; }

    // Judges every earlier run the session marker handed over.
    QCoro::Task<> evaluateLaunch(std::shared_ptr<CrashProofFinder> finder, SessionMarker* marker,
                                 QList<SessionRecord> previous);
    // The backend facade is wired: queued reports go out now.
    void onBackendWired();
    QCoro::Task<> onNativeReportAccepted(CrashSubmission submission, CrashResponse response);
    // Asks the backend about the receipts still followed.
    QCoro::Task<> checkStatus();
    // Expires old receipts and writes the fix-offered and fix-held lines.
    void evaluateFixes();
    QList<Instant> fixBulletsFor(const std::optional<QString>& offeredVersion) const;
    void clearReceipts();

    // Download events of this session, reported by the hooks.
    void onNewDownload();
    void recordCompletion();
    void onRecoveryFailedRows(const QList<qint64>& ids);
    void pruneInterrupted(const QSet<qint64>& failed, const QSet<qint64>& all);
    void clearInterrupted();

    std::optional<SessionEndCard> visibleCard() const;
    void dismissCard();
    std::optional<CrashSubmission> unsentReport() const;
    QCoro::Task<bool> sendReportByUserChoice(std::optional<QString> log);
    void dispose();

    static constexpr std::chrono::seconds firstStatusDelay{60};
    static constexpr std::chrono::seconds statusInterval{21'600};
    static constexpr qsizetype statusBatch = 50;
    static constexpr std::array<std::chrono::seconds, 3> rescanDelays{std::chrono::seconds(30),
                                                                       std::chrono::seconds(90),
                                                                       std::chrono::seconds(180)};

Q_SIGNALS:
    void stateChanged();

private:
    struct AwaitingProof {
        SessionRecord session;
        Instant until;
    };

    Instant now() const { return m_inputs.clock->now(); }
    void set(CrashSignalsState state);
    void recordHistory(const SessionRecord& session, SessionOutcome outcome);
    std::optional<CrashSubmission> onCrashed(const SessionRecord& session, const NativeCrashProof& proof);
    void deliverNative(const CrashSubmission& submission);
    QCoro::Task<> classifySessions(std::shared_ptr<CrashProofFinder> finder, SessionMarker* marker,
                                   QList<SessionRecord> previous, std::optional<SessionOutcome>& latest);
    void scheduleRescans();
    void requestRescan(bool final);
    QCoro::Task<> runRescans();
    QCoro::Task<> rescanOnce(bool final);
    void trackEndedBadly(const SessionRecord& session);
    void acknowledge(const SessionRecord& session);
    std::optional<SessionEndCard> cardForUpdate() const;
    void onConsentChanged();
    void completeLaunch(std::optional<SessionOutcome> outcome);
    void addInterrupted(const QList<qint64>& ids);
    QString interruptedLineId() const;
    void scheduleStatus(std::chrono::seconds delay);
    // One status check, then the next one scheduled while not disposed.
    QCoro::Task<> checkStatusThenReschedule();
    // A native report sent straight to the backend, without the outbox.
    QCoro::Task<> sendNativeDirect(decltype(CrashSignalsInputs::submit) submit, CrashSubmission submission);
    void expireOld();
    std::optional<QString> offered() const;

    CrashSignalsInputs m_inputs;
    CrashSignalsState m_state;
    // Ends at dispose or with the controller; rescans and status checks stop there.
    LifetimeScope m_disposal;
    bool m_backendWired = false;
    bool m_crashReportsEnabled = true;
    int m_consentListener = 0;
    std::shared_ptr<CrashProofFinder> m_finder;
    SessionMarker* m_marker = nullptr;
    std::vector<AwaitingProof> m_awaiting;
    std::vector<std::unique_ptr<TimerSource::Handle>> m_rescanTimers;
    // Rescans run one after the other; these wait for their turn.
    std::deque<bool> m_rescanQueue;
    bool m_rescanning = false;
    // Set once the launch evaluation judged the most recent earlier run
    // (holding none when there was none).
    std::optional<std::optional<SessionOutcome>> m_launchOutcome;
    std::optional<QList<qint64>> m_pendingRecoveryFailures;
    std::unique_ptr<TimerSource::Handle> m_statusTimer;
};

} // namespace korvel

/*
 * Decides whether an update may be installed over the work in progress, and pauses that work when
 * the offer is mandatory. admission() takes the gate's install lease, pauses, writes the paused
 * ids to a journal and measures again; a refusal releases the lease and resumes through the gate's
 * recovery. The journal holds what is still owed: a new pause is merged into it, and a finished
 * resume rewrites it with the rest. This object may be destroyed during a wait, so continuations
 * test a Lifetime before they touch its members.
 */
#include "features/shell/presentation/update_work_pause.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"

#include <QStringList>
#include <algorithm>

namespace korvel {

namespace {

// The answer of a resume action whose owner is gone; a coroutine, so both branches in
// resumeAction() have the same task type.
QCoro::Task<bool> nothingResumed() { co_return false; }

} // namespace

// The gate is observed through a QPointer and not owned, so it reads as null once the gate is
// destroyed.
UpdateWorkPause::UpdateWorkPause(std::shared_ptr<PreferenceStore> preferences, ProcessWorkAdmissionGate& gate,
                                 QString brandName, std::shared_ptr<SelfUpdatePort> update,
                                 std::shared_ptr<UpdateReadySurfaces> surfaces,
                                 std::shared_ptr<UpdatePausableWork> work, Measure measure, QObject* parent)
    : QObject(parent)
    , m_preferences(std::move(preferences))
    , m_gate(&gate)
    , m_brandName(std::move(brandName))
    , m_update(requiredPort(std::move(update), "UpdateWorkPause", "self-update"))
    , m_surfaces(requiredPort(std::move(surfaces), "UpdateWorkPause", "update-ready surfaces"))
    , m_work(requiredPort(std::move(work), "UpdateWorkPause", "pausable work"))
    , m_measure(std::move(measure))
{
}

bool UpdateWorkPause::hasAuthority() const { return m_update->hasInstallAuthority(); }

std::optional<UpdateInstallWorkPause> UpdateWorkPause::recordedUpdatePause() const
{
    // Read again on each call, since a pause or a resume may have rewritten the journal in
    // between.
    return UpdateInstallWorkPause::decode(m_preferences->getString(UpdateInstallWorkPause::prefsKey(m_brandName)));
}

bool UpdateWorkPause::restartAllowedFor(const ActiveWorkActivity& activity) const
{
    // Idle is enough for any offer. With a download running, an optional offer gives false, and a
    // mandatory one gives true unless the activity blocks even that.
    if (!activity.hasActiveWork())
        return true;
    return m_update->offerMandatory() && !activity.blocksMandatoryInstall();
}

// An empty lease means refused. Once the lease is acquired, each refusing path releases it by
// hand, and does so before resuming work, because the resume goes through the same gate.
QCoro::Task<AdmissionLease> UpdateWorkPause::admission()
{
    const Lifetime life(this);
    auto checking = m_update->checkForUpdatesNow();
    co_await std::move(checking);
    // The check may have outlasted this object or the gate, or ended with the authority gone.
    // Lifetime is tested first because the other two tests read members.
    if (!life || !hasAuthority() || !m_gate)
        co_return AdmissionLease{};
    AdmissionLease lease = m_gate->tryAcquireInstall();
    if (!lease)
        co_return AdmissionLease{};
    try {
        // This measure decides an install, so it asks for authoritative facts; the tray refresh
        // and the external restart ask with false.
        auto measuring = m_measure(true);
        const ActiveWorkActivity activity = co_await std::move(measuring);
        if (!life) {
            lease->release();
            co_return AdmissionLease{};
        }
        if (!activity.hasActiveWork())
            co_return lease;
        // Work is running at this point, so passing this test implies a mandatory offer.
        if (!restartAllowedFor(activity)) {
            lease->release();
            co_return AdmissionLease{};
        }
        auto pausing = pauseWorkForMandatoryInstall();
        const UpdateInstallWorkPause paused = co_await std::move(pausing);
        if (!life) {
            lease->release();
            co_return AdmissionLease{};
        }
        // The write replaces the stored journal, so what an earlier pause still owes is merged in
        // first.
        const UpdateInstallWorkPause merged = paused.merge(recordedUpdatePause());
        auto writing = writePauseJournal(merged);
        const bool written = co_await std::move(writing);
        if (!life) {
            lease->release();
            co_return AdmissionLease{};
        }
        if (!written) {
            // Work is never left paused without a journal.
            lease->release();
            // The ids are handed over directly, since after a failed write the journal cannot be
            // relied on to hold them.
            auto resuming = resumeRecordedWork(merged);
            co_await std::move(resuming);
            co_return AdmissionLease{};
        }
        // An accepted pause does not prove that all work has stopped, and some kinds are not
        // paused here. Anything still active refuses the install, and the journal just written
        // drives the resume.
        auto again = m_measure(true);
        const ActiveWorkActivity after = co_await std::move(again);
        if (!life || after.hasActiveWork()) {
            lease->release();
            if (life) {
                auto resuming = resumeWorkPausedForUpdate();
                co_await std::move(resuming);
            }
            co_return AdmissionLease{};
        }
        co_return lease;
    } catch (...) {
        appLogger().warning(QStringLiteral("Could not establish authoritative update install admission: ")
                            + errorText(std::current_exception()));
    }
    // The cleanup stands after the handler because co_await is not allowed inside a catch block.
    lease->release();
    if (life) {
        auto resuming = resumeWorkPausedForUpdate();
        co_await std::move(resuming);
    }
    co_return AdmissionLease{};
}

// Returns what this call paused, even after a failure. If downloads 4 and 7 were paused and
// reading the executions then throws, the result still holds 4 and 7, so the caller can record or
// undo the partial pause.
QCoro::Task<UpdateInstallWorkPause> UpdateWorkPause::pauseWorkForMandatoryInstall()
{
    // Held here: the work outlives this object while the pause runs.
    const std::shared_ptr<UpdatePausableWork> work = m_work;
    UpdateInstallWorkPause pause;
    try {
        const QList<qint64> running = work->pausableDownloadIds();
        if (!running.isEmpty()) {
            auto pausing = work->pauseDownloads(running);
            pause.downloadIds = co_await std::move(pausing);
        }
        auto reading = work->activeExecutionIds();
        const QSet<QString> executions = co_await std::move(reading);
        // A QSet has no fixed order; sorting gives the same ids the same sequence.
        QStringList ids(executions.begin(), executions.end());
        ids.sort();
        for (const QString& id : ids) {
            auto holding = work->setExecutionControlIntent(id, SourceExecutionControlIntent::pause);
            // One cancelled or held meanwhile is not this pause's to resume.
            if (co_await std::move(holding))
                pause.executionIds.insert(id);
        }
    } catch (...) {
        appLogger().warning(QStringLiteral("Pausing for a required update failed: ")
                            + errorText(std::current_exception()));
    }
    co_return pause;
}

QCoro::Task<bool> UpdateWorkPause::writePauseJournal(UpdateInstallWorkPause pause)
{
    const QString key = UpdateInstallWorkPause::prefsKey(m_brandName);
    try {
        // With nothing owed the key is removed instead of storing an empty record. The waits stay
        // inside the try, so a failing store ends as false and not as an exception.
        if (pause.isEmpty()) {
            auto removing = m_preferences->remove(key);
            co_return co_await std::move(removing);
        }
        auto storing = m_preferences->setString(key, pause.encode());
        co_return co_await std::move(storing);
    } catch (...) {
        appLogger().warning(QStringLiteral("Could not record the update work pause: ")
                            + errorText(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<> UpdateWorkPause::resumeWorkPausedForUpdate()
{
    const auto recorded = recordedUpdatePause();
    if (!recorded)
        co_return;
    auto resuming = resumeRecordedWork(*recorded);
    co_await std::move(resuming);
}

QCoro::Task<> UpdateWorkPause::resumeRecordedWork(UpdateInstallWorkPause pause)
{
    // The resume ends by rewriting the journal, so recorded ids missing from the given pause must
    // join it here or they would be lost.
    const UpdateInstallWorkPause merged = pause.merge(recordedUpdatePause());
    if (!m_gate)
        co_return;
    auto recovering = m_gate->recoverDownloads<bool>(merged.downloadIds, resumeAction(merged));
    co_await std::move(recovering);
}

std::function<QCoro::Task<bool>(RecoveryScope)> UpdateWorkPause::resumeAction(UpdateInstallWorkPause pause)
{
    // The lambda carries its own Lifetime, because the gate may call it after this object is gone.
    const Lifetime life(this);
    return [this, life, pause](RecoveryScope scope) {
        return life ? resumeRecordedWorkWithAdmission(pause, scope) : nothingResumed();
    };
}

// Tries each id once and keeps the failures in the journal. With downloads 2, 5 and 9, where 2 has
// no row, 5 resumes and 9 is refused, the journal ends up holding 9. False means this object went
// away midway; the journal is then left as it was, with all its ids.
QCoro::Task<bool> UpdateWorkPause::resumeRecordedWorkWithAdmission(UpdateInstallWorkPause pause, RecoveryScope scope)
{
    const Lifetime life(this);
    if (pause.isEmpty()) {
        auto writing = writePauseJournal(pause);
        co_await std::move(writing);
        co_return true;
    }
    UpdateInstallWorkPause owed;
    QStringList executions(pause.executionIds.begin(), pause.executionIds.end());
    executions.sort();
    bool executionResumed = false;
    for (const QString& id : executions) {
        if (!life)
            co_return false;
        // The failure is caught as a value, so one bad execution is noted as owed and the loop
        // goes on.
        const Caught<bool> resumed =
            co_await caught(m_work->setExecutionControlIntent(id, SourceExecutionControlIntent::run));
        if (resumed.isFailure()) {
            appLogger().warning(QStringLiteral("Could not resume execution ") + id + QStringLiteral(": ")
                                + errorText(resumed.exceptionOrNull()));
            owed.executionIds.insert(id);
        } else if (resumed.dataOrThrow()) {
            // False: cancelled or resumed by the user meanwhile; nothing is owed.
            executionResumed = true;
        }
    }
    if (!life)
        co_return false;
    if (executionResumed)
        m_work->wakeDownloadQueue();
    QList<qint64> ids(pause.downloadIds.begin(), pause.downloadIds.end());
    std::sort(ids.begin(), ids.end());
    for (qint64 id : ids) {
        if (!life)
            co_return false;
        try {
            auto reading = m_work->downloadStatus(id);
            const std::optional<DownloadStatus> status = co_await std::move(reading);
            if (!life)
                co_return false;
            if (!status)
                continue;
            // Queued and pending rows are resumed like paused ones; a row in any other status is
            // left alone and not owed.
            if (*status != DownloadStatus::paused && *status != DownloadStatus::queued
                && *status != DownloadStatus::pending)
                continue;
            auto resuming = m_work->resumeDownload(id, scope);
            const bool resumed = co_await std::move(resuming);
            if (!resumed)
                owed.downloadIds.insert(id);
        } catch (...) {
            appLogger().warning(QStringLiteral("Could not resume download ") + QString::number(id) + QStringLiteral(": ")
                                + errorText(std::current_exception()));
            owed.downloadIds.insert(id);
        }
    }
    if (!life)
        co_return false;
    auto writing = writePauseJournal(owed);
    co_await std::move(writing);
    co_return true;
}

QCoro::Task<> UpdateWorkPause::refreshUpdateReadySurfaces(std::optional<ActiveWorkActivity> activity)
{
    const Lifetime life(this);
    // A refresh that finds a higher number after a wait has been overtaken and stops. If refresh 1
    // is still measuring when refresh 2 starts, it reads 2 and leaves the surfaces to the newer
    // one.
    const int generation = ++m_refreshGeneration;
    if (!hasAuthority()) {
        m_surfaces->setTrayReadyAction(false, false);
        m_surfaces->dismissReadyNotification();
        co_return;
    }
    if (!activity) {
        auto measuring = m_measure(false);
        activity = co_await std::move(measuring);
        if (!life || generation != m_refreshGeneration)
            co_return;
    }
    const bool allowed = restartAllowedFor(*activity);
    // The entry stays visible but disabled while work stands in the way.
    m_surfaces->setTrayReadyAction(allowed, true);
    if (!allowed)
        co_return;
    const QString key = updateReadyNotificationKey(m_brandName);
    const QString fingerprint = updateReadyFingerprint(
        m_brandName, m_update->readyVersion(), m_update->readyChecksum(), m_update->offerMandatory());
    // An equal stored fingerprint means this offer was announced before, so it is not shown again.
    if (m_preferences->getString(key) == fingerprint)
        co_return;
    auto showing = m_surfaces->showReadyNotification();
    const bool shown = co_await std::move(showing);
    // Only an announcement that was seen is remembered.
    if (!shown)
        co_return;
    // The notification came up for a refresh that is no longer current, so it is taken down and
    // not remembered.
    if (!life || generation != m_refreshGeneration) {
        if (life)
            m_surfaces->dismissReadyNotification();
        co_return;
    }
    auto storing = m_preferences->setString(key, fingerprint);
    co_await std::move(storing);
}

QCoro::Task<> UpdateWorkPause::restartAndUpdateFromExternalSurface()
{
    const Lifetime life(this);
    auto measuring = m_measure(false);
    const ActiveWorkActivity activity = co_await std::move(measuring);
    if (!life)
        co_return;
    // Authority is tested after the wait, as it may have ended meanwhile. Otherwise the surfaces
    // are refreshed with the activity already measured, which saves a second measure.
    if (restartAllowedFor(activity) && hasAuthority()) {
        auto installing = m_update->installAndRestart();
        co_await std::move(installing);
        co_return;
    }
    auto refreshing = refreshUpdateReadySurfaces(activity);
    co_await std::move(refreshing);
}

} // namespace korvel

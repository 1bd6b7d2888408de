#pragma once

#include "core/services/work_admission/active_work_activity.h"
#include "core/services/work_admission/process_admission_lease.h"
#include "features/shell/domain/update_install_work_pause.h"
#include "features/shell/presentation/self_update_port.h"
#include "features/shell/presentation/update_pausable_work.h"
#include "features/shell/presentation/update_ready_surfaces.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class PreferenceStore;
class ProcessWorkAdmissionGate;

// Pauses running work before a mandatory update is installed, records it in
// a journal in the preferences so that it is resumed at the next start or
// after a failed install, and keeps the update-ready surfaces current.
class UpdateWorkPause final : public QObject {
    Q_OBJECT
public:
    using Measure = std::function<QCoro::Task<ActiveWorkActivity>(bool requireAuthoritative)>;

    // Throws std::invalid_argument, naming it, when a port is missing.
    UpdateWorkPause(std::shared_ptr<PreferenceStore> preferences, ProcessWorkAdmissionGate& gate, QString brandName,
                    std::shared_ptr<SelfUpdatePort> update, std::shared_ptr<UpdateReadySurfaces> surfaces,
                    std::shared_ptr<UpdatePausableWork> work, Measure measure, QObject* parent = nullptr);

    // The install admission: the install lease, or none to refuse for now.
    QCoro::Task<AdmissionLease> admission();
    // Resumes what a recorded journal still owes.
    QCoro::Task<> resumeWorkPausedForUpdate();
    std::optional<UpdateInstallWorkPause> recordedUpdatePause() const;
    bool restartAllowedFor(const ActiveWorkActivity& activity) const;
    QCoro::Task<> refreshUpdateReadySurfaces(std::optional<ActiveWorkActivity> activity = std::nullopt);
    QCoro::Task<> restartAndUpdateFromExternalSurface();

private:
    QCoro::Task<UpdateInstallWorkPause> pauseWorkForMandatoryInstall();
    QCoro::Task<bool> writePauseJournal(UpdateInstallWorkPause pause);
    QCoro::Task<> resumeRecordedWork(UpdateInstallWorkPause pause);
    std::function<QCoro::Task<bool>(RecoveryScope)> resumeAction(UpdateInstallWorkPause pause);
    QCoro::Task<bool> resumeRecordedWorkWithAdmission(UpdateInstallWorkPause pause, RecoveryScope scope);
    bool hasAuthority() const;

    std::shared_ptr<PreferenceStore> m_preferences;
    QPointer<ProcessWorkAdmissionGate> m_gate;
    QString m_brandName;
    std::shared_ptr<SelfUpdatePort> m_update;
    std::shared_ptr<UpdateReadySurfaces> m_surfaces;
    std::shared_ptr<UpdatePausableWork> m_work;
    Measure m_measure;
    int m_refreshGeneration = 0;
};

} // namespace korvel

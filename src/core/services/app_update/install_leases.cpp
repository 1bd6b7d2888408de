/*
 * Forwards install lease requests to a gate held only weakly; the locked pointer keeps that gate
 * alive through the call.
 */
#include "core/services/app_update/install_leases.h"

#include "core/services/work_admission/process_work_admission_gate.h"

namespace korvel {

GateInstallLeases::GateInstallLeases(std::weak_ptr<ProcessWorkAdmissionGate> gate)
    : m_gate(std::move(gate))
{
}

AdmissionLease GateInstallLeases::tryAcquireInstall()
{
    const auto held = m_gate.lock();
    return held ? held->tryAcquireInstall() : AdmissionLease();
}

} // namespace korvel

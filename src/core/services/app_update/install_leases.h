#pragma once

#include "core/services/work_admission/process_admission_lease.h"

#include <memory>

namespace korvel {

class ProcessWorkAdmissionGate;

// The work admission gate's install lease, refused while work runs.
class InstallLeases {
public:
    virtual ~InstallLeases() = default;

    // An empty lease when the install must wait.
    virtual AdmissionLease tryAcquireInstall() = 0;
};

// The leases of the process's gate while it lives; none after.
class GateInstallLeases final : public InstallLeases {
public:
    explicit GateInstallLeases(std::weak_ptr<ProcessWorkAdmissionGate> gate);

    AdmissionLease tryAcquireInstall() override;

private:
    std::weak_ptr<ProcessWorkAdmissionGate> m_gate;
};

} // namespace korvel
